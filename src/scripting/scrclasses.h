// The functions that give scripts classes of their own. A CLASS declaration
// becomes a function of the class's name whose statements declare the class
// (ScrNewClass, ScrDataClass, ScrMethodClass, ScrInLineClass, ScrEndClass)
// and which answers a new object (ScrObject); each METHOD ... CLASS body is
// the script function class + "_" + method. Self is the current script object
// (ScrSelf); a method call sets it and restores the caller's when it returns.
#pragma once

namespace tallyra::scripting {

class ScriptRuntime;

void registerClassFunctions(ScriptRuntime& rt);

}  // namespace tallyra::scripting
