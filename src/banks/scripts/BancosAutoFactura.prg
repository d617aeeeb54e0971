/*
   Prototipo de automatismo bancario: factura recibida pagada por el banco.

   Genera una factura de proveedor con IVA del 21% incluido en el importe
   del movimiento, pagada al contado a través de la cuenta del banco.
   Ajuste el acreedor, la cuenta de gasto, el tipo de IVA y la forma de
   pago a los de su empresa.
*/

FUNCTION ScriptBancos( oRegistro, lAsistido )
   LOCAL oFactura, nBase, nIva

   nBase := Round( oRegistro:Importe / 1.21, 2 )
   nIva  := Round( oRegistro:Importe - nBase, 2 )

   oFactura := oConta:NuevaFactura()
   oFactura:cTipo       := "S"
   oFactura:dFecha      := oRegistro:FechaOp
   oFactura:dFechaOp    := oRegistro:FechaOp
   oFactura:cDocum      := AllTrim( oRegistro:Refer2 )
   oFactura:cCtaSujeto  := "4100000007"
   oFactura:cTrasCta1   := "6290000000"
   oFactura:cConcepto   := "S/ REF Nº " + AllTrim( oRegistro:Refer2 ) + " de ..."
   oFactura:nCodIva1    := 6
   oFactura:nBase1      := nBase
   oFactura:nIva1       := nIva
   oFactura:nContado    := oRegistro:Importe
   oFactura:nTrasImp1   := nBase
   oFactura:nSujeto     := 29
   oFactura:nFPagoID    := 1
   oFactura:lPagoDirect := .T.
   oFactura:cPagoDirect := oRegistro:CtaContaBco

RETURN oFactura
