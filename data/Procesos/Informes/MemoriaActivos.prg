// Tallyra - Resumen para la memoria: movimientos del inmovilizado.
//
// A partir de la contabilidad del ejercicio activo, muestra en la consola el
// saldo inicial, las entradas, las salidas y el saldo final del inmovilizado
// intangible, del inmovilizado material y de las inversiones inmobiliarias,
// y de sus amortizaciones acumuladas, tal como los pide la memoria de las
// cuentas anuales.
//
// El saldo inicial es el del asiento de apertura (diario "A"); las entradas y
// las salidas son los cargos y los abonos del ejercicio en los demás diarios,
// sin el de cierre (diario "C"). Cada empresa agrupa sus cuentas a su manera:
// cambie la tabla de grupos de la función Grupos() para amoldar el informe a
// la suya (el principio del código de las cuentas, su descripción y si es una
// cuenta de amortización acumulada, que crece por el haber).

FUNCTION MemoriaActivos()
   LOCAL nAnio := oConta:Periodo
   LOCAL aGrupo, aInicial, aMovim, nInicial, nEntradas, nSalidas
   LOCAL aTotal := {0, 0, 0, 0}

   ? oConta:Empresa
   ? "Movimientos del inmovilizado. Ejercicio " + AllTrim(Str(nAnio))
   ? Replicate("-", 118)
   ? PadR("Cuentas", 58) + PadL("Saldo inicial", 15) + PadL("Entradas", 15) + PadL("Salidas", 15) + ;
     PadL("Saldo final", 15)
   ? Replicate("-", 118)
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
      ? PadR(aGrupo[1] + " " + aGrupo[2], 58) + Importe(nInicial) + Importe(nEntradas) + ;
        Importe(nSalidas) + Importe(nInicial + nEntradas - nSalidas)
      IF !aGrupo[3]
         aTotal[1] += nInicial
         aTotal[2] += nEntradas
         aTotal[3] += nSalidas
         aTotal[4] += nInicial + nEntradas - nSalidas
      ENDIF
   NEXT
   ? Replicate("-", 118)
   ? PadR("Total valor de coste", 58) + Importe(aTotal[1]) + Importe(aTotal[2]) + Importe(aTotal[3]) + ;
     Importe(aTotal[4])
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

STATIC FUNCTION Importe(nImporte)
RETURN PadL(Transform(nImporte, "@E 999,999,999.99"), 15)
