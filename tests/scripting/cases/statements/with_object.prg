FUNCTION Main()
   LOCAL o := TestCuenta("4300001"), o2 := TestCuenta("5720001")
   WITH OBJECT o
      :cCodigo := "4300002"
      ? :cCodigo
      WITH OBJECT o2
         ? :cCodigo
      END WITH
      ? :cCodigo + "!"
      ? HB_QWith():cCodigo
   END
   ? o:cCodigo
RETURN NIL
