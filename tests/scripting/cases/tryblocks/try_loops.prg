// Leaving a TRY through EXIT or LOOP ends it: a later error is not caught by it.
FUNCTION Main()
   LOCAL i, x
   FOR i := 1 TO 3
      TRY
         IF i == 2
            EXIT
         ENDIF
      CATCH
         ? "never"
      END
   NEXT
   ? i
   FOR EACH x IN {1, 2}
      TRY
         x := x / 0
         Indefinida()
      CATCH
         ?? Str(HB_EnumIndex(), 1)
      END
   NEXT
   ?
   x := Indefinida()
RETURN NIL
