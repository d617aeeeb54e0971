FUNCTION Main()
   LOCAL oDs := TestDataSet(), nTotal := 0, oReg
   ? oDs:RecCount()
   DO WHILE !oDs:Eof()
      nTotal += oDs:Importe
      oDs:Skip()
   ENDDO
   ? nTotal
   oDs:GoTo(2)
   ? oDs:concepto
   oDs:IMPORTE := 99
   ? oDs:FieldGet(2)
   ? oDs:FieldName(1)
   ? oDs:FieldPos("importe")
   oReg := oDs:GetRecord()
   oDs:GoTop()
   ? oReg:Concepto + " " + oDs:Concepto
   oDs:Append()
   oDs:Concepto := "Nuevo"
   ? oDs:RecNo()
   oDs:Skip(-10)
   ? oDs:Bof()
   ? oDs:Concepto
RETURN NIL
