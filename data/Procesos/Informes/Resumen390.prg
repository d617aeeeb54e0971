// Tallyra - Resumen anual de IVA para ayudar a confeccionar el modelo 390.
//
// Muestra en la consola, para el ejercicio activo, las bases y las cuotas del
// IVA devengado (facturas emitidas) y del IVA deducible (facturas recibidas)
// de cada tipo de IVA usado, con el recargo de equivalencia aparte, y el
// resultado del ejercicio. Las facturas acogidas al criterio de caja cuentan
// por sus cobros y pagos del ejercicio, como en el resumen de IVA.
//
// Las casillas del 390 agrupan los tipos por su naturaleza (régimen general,
// adquisiciones intracomunitarias, inversión del sujeto pasivo...): use la
// clave de Hacienda de cada tipo, que se muestra en la primera columna, para
// llevar cada línea a su casilla. Modifique este proceso a su gusto.

FUNCTION Resumen390()
   LOCAL nAnio := oConta:Periodo
   LOCAL oIva := oConta:ResumenIva(SToD(AllTrim(Str(nAnio)) + "0101"), SToD(AllTrim(Str(nAnio)) + "1231"), 2)
   LOCAL aDevengado, aDeducible

   ? oConta:Empresa
   ? "Resumen anual de IVA (modelo 390). Ejercicio " + AllTrim(Str(nAnio))
   aDevengado := Bloque(oIva, 2, "IVA devengado (facturas emitidas)")
   aDeducible := Bloque(oIva, 1, "IVA deducible (facturas recibidas)")
   ? ""
   ? Replicate("=", 118)
   ? PadR("Total cuotas devengadas", 73) + Importe(aDevengado[2] + aDevengado[3])
   ? PadR("Total cuotas deducibles", 73) + Importe(aDeducible[2])
   ? PadR("Resultado del ejercicio", 73) + Importe(aDevengado[2] + aDevengado[3] - aDeducible[2])
RETURN NIL

// Las líneas de los tipos de una clase (1 soportado, 2 repercutido) con
// algún importe; devuelve las sumas de base, cuota de IVA y cuota de recargo
// (las de los tipos deducibles, en el soportado).
STATIC FUNCTION Bloque(oIva, nTipo, cTitulo)
   LOCAL aTotal := {0, 0, 0}
   ? ""
   ? cTitulo
   ? Replicate("-", 118)
   ? PadR("Clave", 6) + PadR("Tipo de IVA", 42) + PadL("% IVA", 8) + PadL("% Rec.", 8) + PadL("Base", 15) + ;
     PadL("Cuota IVA", 15) + PadL("Cuota recargo", 15) + "  " + "Deducible"
   ? Replicate("-", 118)
   oIva:GoTop()
   DO WHILE !oIva:Eof()
      IF oIva:TIPO == nTipo .AND. (oIva:BASE != 0 .OR. oIva:CUOTAIVA != 0 .OR. oIva:CUOTAREC != 0)
         ? PadR(AllTrim(Str(oIva:CLAVEHACIENDA)), 6) + PadR(AllTrim(Str(oIva:CODIGO)) + " " + oIva:NOMBRE, 42) + ;
           PadL(Transform(oIva:IVA, "@E 99.99"), 8) + PadL(Transform(oIva:RECARGO, "@E 99.99"), 8) + ;
           Importe(oIva:BASE) + Importe(oIva:CUOTAIVA) + Importe(oIva:CUOTAREC) + "  " + ;
           IIf(nTipo == 1, IIf(oIva:DEDUCIBLE, "Si", "No"), "")
         IF nTipo == 2 .OR. oIva:DEDUCIBLE
            aTotal[1] += oIva:BASE
            aTotal[2] += oIva:CUOTAIVA
            aTotal[3] += oIva:CUOTAREC
         ENDIF
      ENDIF
      oIva:Skip()
   ENDDO
   ? Replicate("-", 118)
   ? PadR("Total", 64) + Importe(aTotal[1]) + Importe(aTotal[2]) + Importe(aTotal[3])
RETURN aTotal

STATIC FUNCTION Importe(nImporte)
RETURN PadL(Transform(nImporte, "@E 999,999,999.99"), 15)
