// A year of a small trading company, 2025, kept as a user process through
// oConta. Every amount follows from the invoice's number by the formulas
// below, which the test repeats on its own to know what the books must say.
// {DIR} is the folder for the files.

// Issued invoice i: customer, VAT type and base.
FUNCTION Cliente(i)
RETURN i % 5 + 1                       // 5 is the EU customer, 4 pays surcharge

FUNCTION TipoEmitida(i)
LOCAL c := Cliente(i), r := Int(i / 5) % 3 + 1
IF c == 5
   RETURN 20                           // intra-community delivery, exempt
ENDIF
RETURN IIF(c == 4, {11, 12, 13}[r], {1, 2, 3}[r])

FUNCTION BaseEmitida(i)
RETURN 40 + (i * 7919 % 120000) / 100

// Received invoice j: supplier, VAT type and base.
FUNCTION TipoRecibida(j)
RETURN {6, 7, 8}[Int(j / 3) % 3 + 1]

FUNCTION BaseRecibida(j)
RETURN 30 + (j * 4099 % 90000) / 100

FUNCTION Fecha(n, nTotal)
RETURN 0d20250101 + Int((n - 1) * 365 / nTotal)

FUNCTION Cuenta(cCodigo, cNombre)
IF !oConta:ExisteCuenta(cCodigo)
   oConta:NuevaCuenta(cCodigo, cNombre)
ENDIF
RETURN cCodigo

FUNCTION Tercero(cNombre, cCif, cPais, cCuenta, lCliente, cClave, cSubClave, nPor)
LOCAL o
oConta:NuevoTercero(@o)
o:Nombre := cNombre
o:Cif := cCif
o:CifPais := cPais
o:CifTipo := IIF(cPais == "ES", 1, 2)
o:CodPostal := "28001"
o:Provincia := "MADRID"
IF lCliente
   o:Cliente := .T.
   o:CuentaCliente := cCuenta
ELSE
   o:Proveedor := .T.
   o:CuentaProveedor := cCuenta
   // Where its transfers go.
   o:BcoCod := "0049"
   o:BcoSuc := "1500"
   o:BcoCta := "00000000" + Right(cCuenta, 2)
   o:BcoDC := CalculaDC(o:BcoCod, o:BcoSuc, o:BcoCta)
   o:BcoIban := "ES" + IbanDig(o:BcoCod, o:BcoSuc, o:BcoCta)
ENDIF
IF !Empty(cClave)
   o:Irpf := .T.
   o:PersonaFisica := .T.
   o:ClaveIrpf := cClave
   o:SubClaveIrpf := cSubClave
   o:PorcentIrpf := nPor
ENDIF
IF !oConta:NuevoTercero(@o)
   Falla("tercero " + cNombre)
ENDIF
Cuenta(cCuenta, cNombre)
RETURN o:Codigo

PROCEDURE Falla(cQue)
? "Fallo en " + cQue + ": " + oConta:cErrorMsg
Break(cQue)

FUNCTION Asiento(dFecha, cConcepto, aLineas)
LOCAL oAsi := oConta:NuevoAsiento(), a
oAsi:dFecha := dFecha
FOR EACH a IN aLineas
   AAdd(oAsi:aApuntes, {a[1], cConcepto, a[2], a[3], 0, "", 0, .F., 0, CToD(""), CToD(""), 0, 0, ""})
NEXT
IF !oAsi:GrabaAsiento()
   Falla("asiento " + cConcepto + " " + oAsi:cError)
ENDIF
RETURN oAsi:nAsiento

// One invoice: the amounts are given, the quotas worked out at the cent.
FUNCTION Factura(cTipo, cDocum, nTercero, cCuenta, dFecha, nCodIva, nBase, cContra, nPago, nRetPor)
LOCAL oFac := oConta:NuevaFactura(), aIva := oConta:GetIvaInfo(nCodIva), cMsg := ""
LOCAL nIva := Round(nBase * aIva:Iva / 100, 2), nRec := Round(nBase * aIva:Recargo / 100, 2)
LOCAL nRet := Round(nBase * nRetPor / 100, 2), nTotal := nBase + nIva + nRec - nRet
oFac:cTipo := cTipo
oFac:cDocum := cDocum
oFac:nSujeto := nTercero
oFac:cCtaSujeto := cCuenta
oFac:dFecha := dFecha
oFac:dFechaOp := dFecha
oFac:cConcepto := IIF(cTipo == "R", "N/ Fra. ", "S/ Fra. ") + cDocum
oFac:nCodIva1 := nCodIva
oFac:nBase1 := nBase
oFac:nIva1 := nIva
oFac:nRec1 := nRec
oFac:cTrasCta1 := cContra
oFac:nTrasImp1 := nBase
IF nRet != 0
   oFac:nRetPor := nRetPor
   oFac:nRetBase := nBase
   oFac:nRetCuota := nRet
ENDIF
// nPago: 1 paid at once through the bank, 0 settled later by an entry, 3 the
// same on a cash basis, 2 a transfer and 6 a direct-debit receipt (effects
// due 30 days on)
DO CASE
CASE nPago == 1
   oFac:nFPagoID := 1
   oFac:nContado := nTotal
   oFac:lPagoDirect := .T.
   oFac:cPagoDirect := "5720000001"
CASE nPago == 0 .OR. nPago == 3
   oFac:nFPagoID := 1
   oFac:nContado := nTotal
   oFac:lCriterCaja := nPago == 3
OTHERWISE
   oFac:nFPagoID := nPago
   oFac:nPago1 := nTotal
   oFac:dVto1 := dFecha + 30
ENDCASE
IF !oFac:ValidaFactura(@cMsg) .OR. !oFac:GrabarFactura()
   Falla("factura " + cDocum + " " + cMsg + oFac:cError)
ENDIF
RETURN {oFac:nAsiento, nTotal}

FUNCTION Anio()
LOCAL aCli := {}, aPro := {}, aCtaCli := {"4300000001", "4300000002", "4300000003", "4300000004", "4300000005"}
LOCAL aCtaPro := {"4000000001", "4000000002", "4000000003"}, nCasero, nAsesor, i, j, n, f, a, nPago, nRem
LOCAL oRem, m, oDs, oEf
LOCAL NE := 1200, NR := 780
// The chart the company needs beyond the template's.
Cuenta("5720000001", "Banco Central, c/c")
Cuenta("7000000000", "Ventas de mercaderías")
Cuenta("6000000000", "Compras de mercaderías")
Cuenta("6210000000", "Arrendamientos y cánones")
Cuenta("6230000000", "Servicios de profesionales independientes")
Cuenta("6260000000", "Servicios bancarios y similares")
Cuenta("7690000000", "Otros ingresos financieros")
Cuenta("1000000000", "Capital social")
Cuenta("2170000000", "Equipos para procesos de información")
Cuenta("1290000000", "Resultado del ejercicio")
// Third parties.
AAdd(aCli, Tercero("Comercial Norte, S.L.", "B11111119", "ES", "4300000001", .T.))
AAdd(aCli, Tercero("Almacenes Sur, S.A.", "A22222228", "ES", "4300000002", .T.))
AAdd(aCli, Tercero("Distribuciones Este, S.L.", "B33333337", "ES", "4300000003", .T.))
AAdd(aCli, Tercero("Tienda Oeste, C.B.", "E44444446", "ES", "4300000004", .T.))
AAdd(aCli, Tercero("Handel GmbH", "DE123456789", "DE", "4300000005", .T.))
AAdd(aPro, Tercero("Mayorista Uno, S.A.", "A55555553", "ES", "4000000001", .F.))
AAdd(aPro, Tercero("Importaciones Dos, S.L.", "B66666662", "ES", "4000000002", .F.))
AAdd(aPro, Tercero("Suministros Tres, S.L.", "B77777771", "ES", "4000000003", .F.))
// Rents carry the key "Z" (models 115 and 180, not the 190).
nCasero := Tercero("Pedro Casero Gil", "12345678Z", "ES", "4100000001", .F., "Z", "", 19)
nAsesor := Tercero("Ana Asesora Ruiz", "87654321X", "ES", "4100000002", .F., "G", "01", 15)

// The partners' contribution.
Asiento(0d20250102, "Aportación de capital", {{"5720000001", "D", 60000}, {"1000000000", "H", 60000}})

// Issued invoices: half paid at once, a quarter by direct-debit receipts,
// a quarter collected later (some of those on a cash basis).
FOR i := 1 TO NE
   f := Fecha(i, NE)
   nPago := {6, 1, 1, 0}[i % 4 + 1]
   IF nPago == 0 .AND. Cliente(i) == 3
      nPago := 3
   ENDIF
   a := Factura("R", "E-" + hb_ntos(i), aCli[Cliente(i)], aCtaCli[Cliente(i)], f, TipoEmitida(i), BaseEmitida(i), ;
                "7000000000", nPago, 0)
   // What is collected later: in full when i % 8 is 3, 60 % when it is 7, 20 days on.
   IF (nPago == 0 .OR. nPago == 3) .AND. f + 20 <= 0d20251231
      n := IIF(i % 8 == 3, a[2], Round(a[2] * 0.6, 2))
      m := Asiento(f + 20, "Cobro E-" + hb_ntos(i), {{"5720000001", "D", n}, {aCtaCli[Cliente(i)], "H", n}})
      IF nPago == 3 .AND. !oConta:NuevoCriterioCaja(a[1], f + 20, n, m, "5720000001")
         Falla("criterio de caja E-" + hb_ntos(i))
      ENDIF
   ENDIF
NEXT

// The receipts go into the portfolio, to be remitted to the bank.
oDs := oConta:DatasetCartera(, 1, , , , 0d20261231, .T., 3, 0)
oDs:GoTop()
DO WHILE !oDs:Eof()
   oEf := oConta:CargaEfecto(oDs:Id)
   IF !oEf:NuevoEstado(1, 0, oDs:Fecha)
      Falla("cartera " + oEf:cError)
   ENDIF
   oDs:Skip()
ENDDO

// Received invoices: a third paid at once, a third by transfer, a third paid later.
FOR j := 1 TO NR
   f := Fecha(j, NR)
   nPago := {1, 2, 3}[Int(j / 9) % 3 + 1]
   a := Factura("S", "P-" + hb_ntos(j), aPro[j % 3 + 1], aCtaPro[j % 3 + 1], f, TipoRecibida(j), BaseRecibida(j), ;
                "6000000000", IIF(nPago == 3, 0, nPago), 0)
   IF nPago == 3 .AND. f + 20 <= 0d20251231
      n := IIF(j % 2 == 0, a[2], Round(a[2] / 2, 2))
      Asiento(f + 20, "Pago P-" + hb_ntos(j), {{aCtaPro[j % 3 + 1], "D", n}, {"5720000001", "H", n}})
   ENDIF
NEXT

// The rent (19 % withheld) and the adviser's fees (15 %), paid at once.
FOR m := 1 TO 12
   Factura("S", "ALQ-" + hb_ntos(m), nCasero, "4100000001", SToD("2025" + StrZero(m, 2) + "01"), 6, 1200, "6210000000", 1, 19)
NEXT
FOR m := 1 TO 4
   Factura("S", "AS-" + hb_ntos(m), nAsesor, "4100000002", SToD("2025" + StrZero(m * 3, 2) + "15"), 6, 600, "6230000000", 1, 15)
NEXT

// The computers: an asset of 6,000.00 bought on 1 March, 1,250.00 of it amortized this year.
Factura("S", "EQ-1", aPro[1], aCtaPro[1], 0d20250301, 17, 6000, "2170000000", 1, 0)
oDs := oConta:DatasetActivosDetalle(, 1)
oDs:Append()
oDs:PERIODO := 2025
oDs:IMPORTE := 1250
oDs:DIAS := 306
IF !oConta:ActualizaActivosDetalle(oDs, 1) .OR. !oConta:ActivoGeneraDotEj(0d20251231)
   Falla("amortización")
ENDIF

// The direct-debit receipts due by 30 June go to the bank for collection.
nRem := oConta:NuevaRemesa(1, 0d20250615, 1, 0d20250101, 0d20251231, 0d20250101, 0d20250630)
IF nRem <= 0
   Falla("remesa de cobros")
ENDIF
oRem := oConta:CargaRemesa(1)
IF !oRem:Enviar(0d20250616) .OR. !oRem:CobrarGestionCobro(0d20250701, 18.50, "") .OR. !oRem:VencerGestionCobro(0d20250702)
   Falla("remesa de cobros " + oRem:cError)
ENDIF

// The supplier transfers due in the first half go out in one remittance with its file.
IF oConta:NuevaRemesa(5, 0d20250620, 1, 0d20250101, 0d20251231, 0d20250101, 0d20250630) <= 0
   Falla("remesa de transferencias")
ENDIF
oRem := oConta:CargaRemesa(2)
IF !oRem:ExportTransfer("{DIR}/transferencias.txt", 0d20250620) .OR. !oRem:Enviar(0d20250620) .OR. ;
   !oRem:Pagar(0d20250621, 6.75, "Transferencias") .OR. !oRem:VencerPagos(0d20250621)
   Falla("remesa de transferencias " + oRem:cError)
ENDIF

RETURN oRem:nRemesaID

// After the bank's December statement (imported with the bank rules).
FUNCTION Regularizacion()
IF !oConta:Regulariza(0d20251231, "1290000000", "Regularización 2025")
   Falla("regularización")
ENDIF
RETURN oConta:GetSaldoCuenta("1290000000")

FUNCTION Cierre()
IF !oConta:Cierra("Asiento de cierre 2025", "Asiento de apertura 2026")
   Falla("cierre")
ENDIF
RETURN oConta:Periodo
