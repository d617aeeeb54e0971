// PCount, PValue and hb_AParams see the arguments the caller passed (also
// those beyond the declared parameters); ProcName and ProcLine name the
// script functions running and their current lines.
FUNCTION Main()
   LOCAL nLinea
   Info(1)
   Info(1, "dos", 3)
   Info()
   nLinea := ProcLine()
   ? ProcName(), Nivel(nLinea + 1)
   ? "[" + ProcName(5) + "]", ProcLine(5)
RETURN NIL

FUNCTION Info(a, b)
   b := "cambiado"
   ? PCount(), ValType(PValue(1)), PValue(2), ValType(PValue(3)), Len(hb_AParams())
RETURN NIL

FUNCTION Nivel(nEsperada)
RETURN ProcName(0) + " < " + ProcName(1) + IIf(ProcLine(1) == nEsperada, " en su linea", " en otra")
