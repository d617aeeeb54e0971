// The mail classes of user processes: TCDOMail (every setting empty) and
// TCDOGMail (a public provider's server from the program settings, port
// 465, authentication and SSL). The object's properties make the message;
// Send answers whether the server took it, and cError says why not. The
// password is a registered secret: it never reaches a log or an error text.
#pragma once

#include "xbase/engine.h"

namespace tallyra::scripting {

// TCDOMAIL() and TCDOGMAIL(), flagged as sending mail.
void registerMailFunctions(xbase::Engine& e);

}  // namespace tallyra::scripting
