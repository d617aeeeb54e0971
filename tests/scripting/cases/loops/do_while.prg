// EXIT leaves only the innermost loop, also when a further inner loop
// follows it in the same body.
FUNCTION Main()
   LOCAL i := 0, j, k, cOut := ""
   DO WHILE i < 3
      i++
      j := 0
      WHILE .T.
         j++
         IF j > 2
            EXIT
         ENDIF
         k := 0
         DO WHILE k < 2
            k++
            cOut += "k"
         ENDDO
         cOut += "j"
      END
      cOut += "i "
   ENDDO
   ? cOut
   i := 0
   DO WHILE i < 5
      i++
      IF i == 2
         LOOP
      ENDIF
      ?? Str(i, 1)
   END WHILE
   ?
   DO WHILE .T.
      EXIT
   ENDDO
   ? "out"
RETURN NIL
