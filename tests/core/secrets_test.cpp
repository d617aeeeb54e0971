#include "core/secrets.h"

#include <gtest/gtest.h>

using namespace tallyra;

TEST(Secrets, RegisteredSecretsAreBlankedWhereverTheyStandAlone) {
    registerSecret("");  // ignored
    EXPECT_EQ(redactSecrets("nada que ocultar"), "nada que ocultar");
    registerSecret("clave-de-13ch");
    registerSecret("clave-de-13ch-larga");  // contains the other: hidden whole
    registerSecret("clave-de-13ch");        // counted once
    EXPECT_EQ(redactSecrets("usa clave-de-13ch-larga y clave-de-13ch, no clave-de-13c"), "usa ***** y *****, no clave-de-13c");
    EXPECT_EQ(redactSecrets("/tmp/clave-de-13ch.db"), "/tmp/*****.db");
    // Inside a longer word it is not that secret.
    EXPECT_EQ(redactSecrets("xclave-de-13ch"), "xclave-de-13ch");
    forgetSecret("clave-de-13ch");
    EXPECT_EQ(redactSecrets("clave-de-13ch y clave-de-13ch-larga"), "clave-de-13ch y *****");
    forgetSecret("clave-de-13ch-larga");
    EXPECT_EQ(redactSecrets("clave-de-13ch-larga"), "clave-de-13ch-larga");
}

TEST(Secrets, AShortPasswordIsBlankedStandingAloneNeverInsideWords) {
    registerSecret("ro");
    struct Case {
        const char* text;
        const char* shown;
    } cases[] = {
        {"ro", "*****"},                                   // a value that is the secret
        {"Error de conexion", "Error de conexion"},       // never "Er*****r"
        {"Clave = 'ro'", "Clave = '*****'"},              // a quoted value
        {"Nombre = \"ro\"", "Nombre = \"*****\""},
        {"usuario ro", "usuario *****"},                  // standing alone in a message, however short
        {"ro\r\nError 5", "*****\r\nError 5"},
        {"clave: ro.", "clave: *****."},
        {"'rosa'", "'rosa'"},
        {"ro2 y pro", "ro2 y pro"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(redactSecrets(c.text), c.shown);
    }
    forgetSecret("ro");
}
