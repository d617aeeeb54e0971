// Tallyra - Resumen anual de IVA para ayudar a confeccionar el modelo 390.
//
// Pide el ejercicio (el abierto o uno ya cerrado: sus facturas siguen en los
// libros) y muestra en la consola las bases y las cuotas del IVA devengado
// (facturas emitidas) y del IVA deducible (facturas recibidas) de cada tipo de
// IVA usado, con el recargo de equivalencia aparte, y el resultado del
// ejercicio. Las facturas acogidas al criterio de caja cuentan por sus cobros
// y pagos del ejercicio, como en el resumen de IVA.
//
// En las adquisiciones intracomunitarias y en las operaciones con inversión
// del sujeto pasivo (tipos de IVA autorepercutidos) la factura no lleva IVA:
// el declarante se repercute la cuota a sí mismo, que cuenta como IVA
// devengado y, si el tipo es deducible, también como IVA deducible, igual que
// en las autoliquidaciones del modelo 303.
//
// Las casillas del 390 agrupan los tipos por su naturaleza (régimen general,
// adquisiciones intracomunitarias, inversión del sujeto pasivo...): use la
// clave de Hacienda de cada tipo, que se muestra en la primera columna, para
// llevar cada línea a su casilla. Modifique este proceso a su gusto.

FUNCTION Resumen390()
   // El ejercicio abierto por defecto; uno anterior, si ya está cerrado.
   LOCAL aAnio := {oConta:Periodo, Min(2000, oConta:Periodo), oConta:Periodo}
   LOCAL nAnio, oIva, aDevengado, aDeducible

   IF !MsgInput("Ejercicio que desea resumir:", "Resumen anual de IVA (modelo 390)", aAnio, , "9999")
      RETURN NIL
   ENDIF
   nAnio := Int(aAnio[1])
   oIva := oConta:ResumenIva(SToD(Str(nAnio, 4) + "0101"), SToD(Str(nAnio, 4) + "1231"), 2)

   ? oConta:Empresa
   ? "Resumen anual de IVA (modelo 390). Ejercicio " + AllTrim(Str(nAnio))
   aDevengado := Bloque(oIva, .T., "IVA devengado (facturas emitidas y cuotas autorepercutidas de las recibidas)")
   aDeducible := Bloque(oIva, .F., "IVA deducible (facturas recibidas)")
   ? ""
   ? Replicate("=", 118)
   ? PadR("Total cuotas devengadas", 73) + Importe(aDevengado[2] + aDevengado[3])
   ? PadR("Total cuotas deducibles", 73) + Importe(aDeducible[2])
   ? PadR("Resultado del ejercicio", 73) + Importe(aDevengado[2] + aDevengado[3] - aDeducible[2])
RETURN NIL

// Un bloque del resumen: el devengado (los tipos repercutidos y, tras ellos,
// los soportados autorepercutidos) o el deducible (los tipos soportados).
// Devuelve las sumas de base, cuota de IVA y cuota de recargo (en el
// deducible, las de los tipos deducibles).
STATIC FUNCTION Bloque(oIva, lDevengado, cTitulo)
   LOCAL aTotal := {0, 0, 0}
   ? ""
   ? cTitulo
   ? Replicate("-", 118)
   ? PadR("Clave", 6) + PadR("Tipo de IVA", 42) + PadL("% IVA", 8) + PadL("% Rec.", 8) + PadL("Base", 15) + ;
     PadL("Cuota IVA", 15) + PadL("Cuota recargo", 15) + "  " + IIf(lDevengado, "Autorep.", "Deducible")
   ? Replicate("-", 118)
   IF lDevengado
      Lineas(oIva, 2, .T., aTotal)
      Lineas(oIva, 1, .T., aTotal)
   ELSE
      Lineas(oIva, 1, .F., aTotal)
   ENDIF
   ? Replicate("-", 118)
   ? PadR("Total", 64) + Importe(aTotal[1]) + Importe(aTotal[2]) + Importe(aTotal[3])
RETURN aTotal

// Las líneas con algún importe de los tipos de una clase (1 soportado,
// 2 repercutido); en el devengado, de los soportados sólo los autorepercutidos.
STATIC FUNCTION Lineas(oIva, nTipo, lDevengado, aTotal)
   LOCAL nCuota, nRecargo
   oIva:GoTop()
   DO WHILE !oIva:Eof()
      IF oIva:TIPO == nTipo .AND. (nTipo == 2 .OR. !lDevengado .OR. oIva:AUTOREP)
         // La cuota autorepercutida se calcula línea a línea, como en el 303;
         // el recargo de una factura recibida nunca es IVA devengado.
         nCuota := IIf(oIva:AUTOREP, oIva:CUOTAAUTO, oIva:CUOTAIVA)
         nRecargo := IIf(lDevengado .AND. nTipo == 1, 0, oIva:CUOTAREC)
         IF oIva:BASE != 0 .OR. nCuota != 0 .OR. nRecargo != 0
            ? PadR(AllTrim(Str(oIva:CLAVEHACIENDA)), 6) + PadR(AllTrim(Str(oIva:CODIGO)) + " " + oIva:NOMBRE, 42) + ;
              PadL(Transform(oIva:IVA, "@E 99.99"), 8) + PadL(Transform(oIva:RECARGO, "@E 99.99"), 8) + ;
              Importe(oIva:BASE) + Importe(nCuota) + Importe(nRecargo) + "  " + ;
              IIf(lDevengado, IIf(oIva:AUTOREP, "Si", ""), IIf(oIva:DEDUCIBLE, "Si", "No"))
            IF lDevengado .OR. oIva:DEDUCIBLE
               aTotal[1] += oIva:BASE
               aTotal[2] += nCuota
               aTotal[3] += nRecargo
            ENDIF
         ENDIF
      ENDIF
      oIva:Skip()
   ENDDO
RETURN NIL

STATIC FUNCTION Importe(nImporte)
RETURN PadL(Transform(nImporte, "@E 999,999,999.99"), 15)
