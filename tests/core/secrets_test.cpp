#include "core/secrets.h"

#include <gtest/gtest.h>

using namespace tallyra;

TEST(Secrets, RegisteredSecretsAreBlankedWhereverTheyAppear) {
    registerSecret("");  // ignored
    EXPECT_EQ(redactSecrets("nada que ocultar"), "nada que ocultar");
    registerSecret("clave");
    registerSecret("clave-larga");  // contains the other: hidden whole
    registerSecret("clave");        // counted once
    EXPECT_EQ(redactSecrets("usa clave-larga y clave, no clav"), "usa ***** y *****, no clav");
    EXPECT_EQ(redactSecrets("claveclave"), "**********");
    forgetSecret("clave");
    EXPECT_EQ(redactSecrets("clave y clave-larga"), "clave y *****");
    forgetSecret("clave-larga");
    EXPECT_EQ(redactSecrets("clave-larga"), "clave-larga");
}
