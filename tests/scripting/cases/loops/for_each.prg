// FOR EACH over arrays (none, one, several elements), texts and hashes;
// nested loops each see their own position.
FUNCTION Main()
   LOCAL x, y, cOut := ""
   FOR EACH x IN {}
      ? "never"
   NEXT
   FOR EACH x IN {"solo"}
      ? x
   NEXT
   FOR EACH x IN "abc"
      cOut += x + Str(HB_EnumIndex(), 1)
   NEXT
   ? cOut
   cOut := ""
   FOR EACH x IN {10, 20}
      FOR EACH y IN {1, 2, 3}
         cOut += Str(HB_EnumIndex(), 1)
      NEXT
      cOut += "/" + Str(HB_EnumIndex(), 1) + " "
   NEXT
   ? cOut
   cOut := ""
   FOR EACH x IN {"a" => 1, "b" => 2}
      cOut += Str(x, 1)
   NEXT
   ? cOut
   FOR EACH x IN {1, 2, 3, 4}
      IF x == 3
         EXIT
      ENDIF
   NEXT
   ? x
RETURN NIL
