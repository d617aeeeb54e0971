// The standard rule set every preprocessing starts from: console output (?
// and ??), STORE, RELEASE, the SET commands the engine honours, the file
// commands, clearing the console and the SET constants. There is no RUN: no
// script may start an operating-system command.
#include "xbase/preprocessor.h"

namespace tallyra::xbase {

const std::vector<std::string>& Preprocessor::standardRules() {
    static const std::vector<std::string> rules = {
        "#define _SET_EXACT 1",
        "#define _SET_FIXED 2",
        "#define _SET_DECIMALS 3",
        "#define _SET_DATEFORMAT 4",
        "#define _SET_EPOCH 5",

        "#command ? [<list,...>] => QOut( <list> )",
        "#command ?? [<list,...>] => QQOut( <list> )",

        "#command STORE <value> TO <var1> [, <varN> ] => <var1> := [ <varN> := ] <value>",
        "#command RELEASE <vars,...> => __MVXRelease( <\"vars\"> )",
        "#command RELEASE ALL => __MVRelease( \"*\", .T. )",
        "#command RELEASE ALL LIKE <*mask*> => __MVRelease( #<mask>, .T. )",
        "#command RELEASE ALL EXCEPT <*mask*> => __MVRelease( #<mask>, .F. )",

        "#command SET EXACT <x:ON,OFF,&> => Set( _SET_EXACT, <(x)> )",
        "#command SET EXACT (<x>) => Set( _SET_EXACT, <x> )",
        "#command SET FIXED <x:ON,OFF,&> => Set( _SET_FIXED, <(x)> )",
        "#command SET FIXED (<x>) => Set( _SET_FIXED, <x> )",
        "#command SET DECIMALS TO <x> => Set( _SET_DECIMALS, <x> )",
        "#command SET DECIMALS TO => Set( _SET_DECIMALS, 0 )",
        "#command SET EPOCH TO <x> => Set( _SET_EPOCH, <x> )",
        "#command SET CENTURY <x:ON,OFF,&> => __SetCentury( <(x)> )",
        "#command SET CENTURY (<x>) => __SetCentury( <x> )",
        "#command SET DATE FORMAT [TO] <c> => Set( _SET_DATEFORMAT, <c> )",
        "#command SET DATE [TO] AMERICAN => _DFSet( \"mm/dd/yyyy\", \"mm/dd/yy\" )",
        "#command SET DATE [TO] ANSI => _DFSet( \"yyyy.mm.dd\", \"yy.mm.dd\" )",
        "#command SET DATE [TO] BRITISH => _DFSet( \"dd/mm/yyyy\", \"dd/mm/yy\" )",
        "#command SET DATE [TO] FRENCH => _DFSet( \"dd/mm/yyyy\", \"dd/mm/yy\" )",
        "#command SET DATE [TO] GERMAN => _DFSet( \"dd.mm.yyyy\", \"dd.mm.yy\" )",
        "#command SET DATE [TO] ITALIAN => _DFSet( \"dd-mm-yyyy\", \"dd-mm-yy\" )",
        "#command SET DATE [TO] JAPANESE => _DFSet( \"yyyy/mm/dd\", \"yy/mm/dd\" )",
        "#command SET DATE [TO] USA => _DFSet( \"mm-dd-yyyy\", \"mm-dd-yy\" )",

        "#command ERASE <(f)> => FErase( <(f)> )",
        "#command DELETE FILE <(f)> => FErase( <(f)> )",
        "#command RENAME <(old)> TO <(new)> => FRename( <(old)>, <(new)> )",
        "#command COPY FILE <(src)> TO <(dest)> => __CopyFile( <(src)>, <(dest)> )",

        "#command CLS => Scroll()",
        "#command CLEAR SCREEN => Scroll()",
        "#command CLEAR => Scroll()",
    };
    return rules;
}

}  // namespace tallyra::xbase
