// Tallyra - Extracto de una cuenta entre dos fechas, con un formulario propio.
//
// Pide la cuenta (la lupa o F2 abren la lista de cuentas), las fechas y la
// salida, e imprime el extracto de la cuenta en ese periodo: la fecha, el
// asiento, el concepto, el debe, el haber y el saldo acumulado de cada apunte,
// con las sumas del debe y del haber. Cada línea lleva el color de su apunte.
// Es un ejemplo de formulario y de informe hechos desde un proceso:
// modifíquelo a su gusto.

FUNCTION ExtractoCuenta()
   LOCAL nAnio := oConta:Periodo
   LOCAL oForm, oCuenta, oDesde, oHasta, oSoloDebe, oSalida
   LOCAL oDs, oRep, oLetra, oNegrita

   oForm := TForm():New("Extracto de una cuenta", 420, 260)
   TLabel():New(oForm, 20, 20, 80, 20, "Cuenta:")
   oCuenta := TEditCuenta():New(oForm, 16, 110, 130, 24)
   oCuenta:bValid := {|o| CuentaValida(o)}
   TLabel():New(oForm, 56, 20, 80, 20, "Desde:")
   oDesde := TDateEdit():New(oForm, 52, 110, 110, 24, SToD(Str(nAnio, 4) + "0101"))
   TLabel():New(oForm, 92, 20, 80, 20, "Hasta:")
   oHasta := TDateEdit():New(oForm, 88, 110, 110, 24, SToD(Str(nAnio, 4) + "1231"))
   oHasta:bValid := {|o| FechasValidas(oDesde:xValue, o:xValue)}
   oSoloDebe := TCheckBox():New(oForm, 124, 20, 200, 24, "Sólo apuntes al debe", .F.)
   TLabel():New(oForm, 156, 20, 80, 20, "Salida:")
   oSalida := TRadioGroup():New(oForm, 152, 110, 180, 72, {"Previsualización", "Impresora", "Hoja de cálculo"}, 1)
   TButton():New(oForm, 226, 210, 95, 28, "&Aceptar", NIL, 1)
   TButton():New(oForm, 226, 310, 95, 28, "&Cancelar", NIL, 2)
   IF oForm:ShowModal() <> 1
      RETURN NIL
   ENDIF

   oConta:DatasetExtracto(@oDs, oCuenta:cText, oDesde:xValue, oHasta:xValue)

   DEFINE FONT oLetra NAME "Arial" SIZE 0, -9
   DEFINE FONT oNegrita NAME "Arial" SIZE 0, -10 BOLD

   REPORT oRep ;
      TITLE "Extracto de la cuenta " + oCuenta:cText + " " + oCuenta:cNombre, ;
            "Del " + DToC(oDesde:xValue) + " al " + DToC(oHasta:xValue) ;
      FONT oLetra, oNegrita ;
      CAPTION "Extracto de " + oCuenta:cText

   COLUMN TITLE "Fecha" DATA oDs:FECHA SIZE 10
   COLUMN TITLE "Asiento" DATA oDs:ASIENTO PICTURE "9999999" SIZE 7
   COLUMN TITLE "Concepto" DATA oDs:CONCEPTO SIZE 40
   COLUMN TITLE "Debe" DATA IIf(oDs:TIPO == "D", oDs:IMPORTE, 0) PICTURE "@EZ 999,999,999.99" TOTAL
   COLUMN TITLE "Haber" DATA IIf(oDs:TIPO == "H", oDs:IMPORTE, 0) PICTURE "@EZ 999,999,999.99" TOTAL
   COLUMN TITLE "Saldo" DATA oDs:SALDO PICTURE "@E 999,999,999.99"

   END REPORT

   // Las filas son las del extracto; la salida, la elegida en el formulario.
   oRep:oDataSet := oDs
   oRep:nOutput := oSalida:nOption
   ACTIVATE REPORT oRep ;
      FOR !oSoloDebe:lChecked .OR. oDs:TIPO == "D" ;
      ON STARTLINE oRep:ChangeLineColor(oDs:COLOR)
RETURN NIL

STATIC FUNCTION CuentaValida(oCuenta)
   IF Empty(oCuenta:cText)
      MsgInfo("Indique la cuenta", "Extracto de una cuenta")
      RETURN .F.
   ENDIF
RETURN .T.

STATIC FUNCTION FechasValidas(dDesde, dHasta)
   IF dHasta < dDesde
      MsgInfo("La fecha final es anterior a la inicial", "Extracto de una cuenta")
      RETURN .F.
   ENDIF
RETURN .T.
