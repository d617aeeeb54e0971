// Tallyra - Resumen para la memoria: movimientos del inmovilizado.
//
// A partir de la contabilidad del ejercicio activo, imprime el saldo inicial,
// las entradas, las salidas y el saldo final del inmovilizado intangible, del
// inmovilizado material y de las inversiones inmobiliarias (el valor de
// coste) y de sus amortizaciones acumuladas, con las sumas de cada bloque, tal
// como los pide la memoria de las cuentas anuales. El informe se abre en la
// previsualización, desde la que se imprime o se guarda como PDF.
//
// El saldo inicial es el del asiento de apertura (diario "A"); las entradas y
// las salidas son los cargos y los abonos del ejercicio en los demás diarios,
// sin el de cierre (diario "C"). Cada empresa agrupa sus cuentas a su manera:
// cambie la tabla de grupos de la función Grupos() para amoldar el informe a
// la suya (el principio del código de las cuentas, su descripción y si es una
// cuenta de amortización acumulada, que crece por el haber).

FUNCTION MemoriaActivos()
   LOCAL nAnio := oConta:Periodo
   LOCAL aCoste := {}, aAmortizacion := {}, aFilas, aGrupo, aInicial, aMovim
   LOCAL nInicial, nEntradas, nSalidas, oRep, nFila := 1

   FOR EACH aGrupo IN Grupos()
      aInicial := oConta:GetMovCuenta(aGrupo[1], 0, 12, {"A"}, .T.)
      aMovim := oConta:GetMovCuenta(aGrupo[1], 0, 12, {"NOT", "A", "C"}, .T.)
      IF aGrupo[3]
         // Amortización acumulada: crece por el haber.
         nInicial := aInicial[2] - aInicial[1]
         nEntradas := aMovim[2]
         nSalidas := aMovim[1]
      ELSE
         nInicial := aInicial[1] - aInicial[2]
         nEntradas := aMovim[1]
         nSalidas := aMovim[2]
      ENDIF
      AAdd(IIf(aGrupo[3], aAmortizacion, aCoste), ;
           {IIf(aGrupo[3], "Amortización acumulada", "Valor de coste"), aGrupo[1] + " " + aGrupo[2], ;
            nInicial, nEntradas, nSalidas, nInicial + nEntradas - nSalidas})
   NEXT
   // Primero el valor de coste, después las amortizaciones.
   aFilas := aCoste
   FOR EACH aGrupo IN aAmortizacion
      AAdd(aFilas, aGrupo)
   NEXT

   REPORT oRep ;
      TITLE "Movimientos del inmovilizado. Ejercicio " + AllTrim(Str(nAnio)) ;
      CAPTION "Movimientos del inmovilizado" ;
      PREVIEW

   COLUMN TITLE "Cuentas" DATA aFilas[nFila, 2] SIZE 50
   COLUMN TITLE "Saldo inicial" DATA aFilas[nFila, 3] PICTURE "@E 999,999,999.99" TOTAL
   COLUMN TITLE "Entradas" DATA aFilas[nFila, 4] PICTURE "@E 999,999,999.99" TOTAL
   COLUMN TITLE "Salidas" DATA aFilas[nFila, 5] PICTURE "@E 999,999,999.99" TOTAL
   COLUMN TITLE "Saldo final" DATA aFilas[nFila, 6] PICTURE "@E 999,999,999.99" TOTAL

   // xGroup es el valor del grupo: el bloque de las filas.
   GROUP ON aFilas[nFila, 1] HEADER xGroup FOOTER "Total " + Lower(xGroup)

   END REPORT

   // Las sumas son las de cada bloque: el coste y su amortización no se suman.
   oRep:lPageTotals := .F.
   oRep:lGrandTotals := .F.
   ACTIVATE REPORT oRep WHILE nFila <= Len(aFilas) ON INIT nFila := 1 ON CHANGE nFila++
RETURN NIL

// Principio del código, descripción y si es amortización acumulada.
STATIC FUNCTION Grupos()
RETURN { ;
   {"20", "Inmovilizado intangible", .F.}, ;
   {"280", "Amortización acumulada del inmovilizado intangible", .T.}, ;
   {"21", "Inmovilizado material", .F.}, ;
   {"281", "Amortización acumulada del inmovilizado material", .T.}, ;
   {"22", "Inversiones inmobiliarias", .F.}, ;
   {"282", "Amortización acumulada de las inversiones inmobiliarias", .T.} }
