// The engine's own functions as scripts may call them.
FUNCTION Main()
   LOCAL a, b
   a := Scr_Line2List("a, (b, c), 'd,e', ", ScriptEngine(), ",")
   ? Len(a)
   ? "[" + a[2] + "]"
   a := Scr_VarList("LOCAL x := 1 + 1, aT[2, 3], y", ScriptEngine(), .T.)
   ? Len(a)
   ? a[1][1] + "=" + Str(a[1][2], 1) + " from " + a[1][5]
   ? a[2][5] + " " + Str(Len(a[2][2]), 1)
   ? ValType(a[3][2])
   b := Scr_MacEval("1 + 2", ScriptEngine(), .T.)
   ? Eval(b)
   ? Scr_MacEval("2 * 3", ScriptEngine(), .F.)
   ? GetScrToken(22) + "|"
   ? GetScrToken(99) + "|"
   ? Scr_ForEachPos("abc", 2)
   ? Scr_ForEachPos({4, 5}, 2)
   ? Scr_GetError(ErrorNew("PRUEBA", 1, 42, "OP", "Descripcion"))
   ? SB_EnumIndex()
   ? ScriptEngine():ClassName()
RETURN NIL
