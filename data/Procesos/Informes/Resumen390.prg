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
// Las facturas rectificativas van aparte, tipo a tipo, como las declara el
// modelo 303: las emitidas (y las de adquisiciones con inversión del sujeto
// pasivo) en la modificación de bases y cuotas, las recibidas deducibles en la
// rectificación de deducciones. Al final, cada casilla del modelo 303 con la
// suma del ejercicio, que es la de esa casilla en las autoliquidaciones de sus
// periodos (sin lo que se teclea en ellas, como las regularizaciones).
//
// El IGIC de Canarias no es IVA: sus tipos no entran en el resumen. De las
// ventas a distancia con el IVA del país del cliente (ventanilla única, clave
// 5) se muestra la cuota, que se declara en el modelo 369, pero no suma en el
// total.
//
// Las casillas del 390 agrupan los tipos por su naturaleza (régimen general,
// adquisiciones intracomunitarias, inversión del sujeto pasivo...): use la
// clave de Hacienda de cada tipo, que se muestra en la primera columna, para
// llevar cada línea a su casilla. Modifique este proceso a su gusto.

FUNCTION Resumen390()
   // El ejercicio abierto por defecto; uno anterior, si ya está cerrado.
   LOCAL aAnio := {oConta:Periodo, Min(2000, oConta:Periodo), oConta:Periodo}
   LOCAL nAnio, oIva, aDevengado, aDeducible
   LOCAL aCasillas := {}

   IF !MsgInput("Ejercicio que desea resumir:", "Resumen anual de IVA (modelo 390)", aAnio, , "9999")
      RETURN NIL
   ENDIF
   nAnio := Int(aAnio[1])
   oIva := oConta:ResumenIva(SToD(Str(nAnio, 4) + "0101"), SToD(Str(nAnio, 4) + "1231"), 2)

   ? oConta:Empresa
   ? "Resumen anual de IVA (modelo 390). Ejercicio " + AllTrim(Str(nAnio))
   IF HayIgic(oIva)
      ? "El IGIC de Canarias no es IVA: sus tipos no entran en este resumen."
   ENDIF
   aDevengado := Bloque(oIva, .T., "IVA devengado (facturas emitidas y cuotas autorepercutidas de las recibidas)", ;
                        aCasillas)
   aDeducible := Bloque(oIva, .F., "IVA deducible (facturas recibidas)", aCasillas)
   ? ""
   ? Replicate("=", 118)
   ? PadR("Total cuotas devengadas", 73) + Importe(aDevengado[2] + aDevengado[3])
   ? PadR("Total cuotas deducibles", 73) + Importe(aDeducible[2])
   ? PadR("Resultado del ejercicio", 73) + Importe(aDevengado[2] + aDevengado[3] - aDeducible[2])
   Casillas303(aCasillas)
RETURN NIL

// Verdadero cuando algún tipo de IGIC tiene importes en el ejercicio.
STATIC FUNCTION HayIgic(oIva)
   LOCAL lHay := .F.
   oIva:GoTop()
   DO WHILE !oIva:Eof()
      IF oIva:ESIGIC .AND. (oIva:BASE != 0 .OR. oIva:CUOTAIVA != 0)
         lHay := .T.
      ENDIF
      oIva:Skip()
   ENDDO
RETURN lHay

// Un bloque del resumen: el devengado (los tipos repercutidos y, tras ellos,
// los soportados autorepercutidos) o el deducible (los tipos soportados),
// primero las facturas del ejercicio y luego las rectificativas. Devuelve las
// sumas de base, cuota de IVA y cuota de recargo (en el deducible, las de los
// tipos deducibles).
STATIC FUNCTION Bloque(oIva, lDevengado, cTitulo, aCasillas)
   LOCAL aTotal := {0, 0, 0}, aOss := {.F.}
   LOCAL aRectificativas := {IIf(lDevengado, "Modificación de bases y cuotas (facturas rectificativas)", ;
                                 "Rectificación de deducciones (facturas rectificativas)")}
   ? ""
   ? cTitulo
   ? Replicate("-", 118)
   ? PadR("Clave", 6) + PadR("Tipo de IVA", 42) + PadL("% IVA", 8) + PadL("% Rec.", 8) + PadL("Base", 15) + ;
     PadL("Cuota IVA", 15) + PadL("Cuota recargo", 15) + "  " + IIf(lDevengado, "Autorep.", "Deducible")
   ? Replicate("-", 118)
   IF lDevengado
      Lineas(oIva, 2, .T., .F., aTotal, aCasillas, {""}, aOss)
      Lineas(oIva, 1, .T., .F., aTotal, aCasillas, {""}, aOss)
      Lineas(oIva, 2, .T., .T., aTotal, aCasillas, aRectificativas, aOss)
      Lineas(oIva, 1, .T., .T., aTotal, aCasillas, aRectificativas, aOss)
   ELSE
      Lineas(oIva, 1, .F., .F., aTotal, aCasillas, {""}, aOss)
      Lineas(oIva, 1, .F., .T., aTotal, aCasillas, aRectificativas, aOss)
   ENDIF
   ? Replicate("-", 118)
   ? PadR("Total", 64) + Importe(aTotal[1]) + Importe(aTotal[2]) + Importe(aTotal[3])
   IF aOss[1]
      ? "Las cuotas de la ventanilla única (clave 5) son IVA de otro Estado: se declaran en el modelo 369 y no " + ;
        "suman en el total."
   ENDIF
RETURN aTotal

// Las líneas con algún importe de los tipos de una clase (1 soportado,
// 2 repercutido); en el devengado, de los soportados sólo los
// autorepercutidos. Con lAbono, la parte de las facturas rectificativas; sin
// él, la del resto. aTitulo[1] se muestra antes de la primera línea.
STATIC FUNCTION Lineas(oIva, nTipo, lDevengado, lAbono, aTotal, aCasillas, aTitulo, aOss)
   LOCAL nBase, nCuota, nRecargo, lOss
   oIva:GoTop()
   DO WHILE !oIva:Eof()
      IF oIva:TIPO == nTipo .AND. !oIva:ESIGIC .AND. (nTipo == 2 .OR. !lDevengado .OR. oIva:AUTOREP)
         // La cuota autorepercutida se calcula línea a línea, como en el 303.
         IF lAbono
            nBase := oIva:BASEABONO
            nCuota := IIf(oIva:AUTOREP, oIva:AUTOABONO, oIva:IVAABONO)
            nRecargo := oIva:RECABONO
         ELSE
            nBase := Round(oIva:BASE - oIva:BASEABONO, 2)
            nCuota := Round(IIf(oIva:AUTOREP, oIva:CUOTAAUTO - oIva:AUTOABONO, oIva:CUOTAIVA - oIva:IVAABONO), 2)
            nRecargo := Round(oIva:CUOTAREC - oIva:RECABONO, 2)
         ENDIF
         // El recargo de una factura recibida nunca es IVA devengado.
         IF lDevengado .AND. nTipo == 1
            nRecargo := 0
         ENDIF
         IF nBase != 0 .OR. nCuota != 0 .OR. nRecargo != 0
            IF !Empty(aTitulo[1])
               ? aTitulo[1]
               aTitulo[1] := ""
            ENDIF
            ? PadR(AllTrim(Str(oIva:CLAVEHACIENDA)), 6) + PadR(AllTrim(Str(oIva:CODIGO)) + " " + oIva:NOMBRE, 42) + ;
              PadL(Transform(oIva:IVA, "@E 99.99"), 8) + PadL(Transform(oIva:RECARGO, "@E 99.99"), 8) + ;
              Importe(nBase) + Importe(nCuota) + Importe(nRecargo) + "  " + ;
              IIf(lDevengado, IIf(oIva:AUTOREP, "Si", ""), IIf(oIva:DEDUCIBLE, "Si", "No"))
            IF lDevengado .OR. oIva:DEDUCIBLE
               lOss := nTipo == 2 .AND. oIva:CLAVEHACIENDA == 5
               aTotal[1] += nBase
               IF lOss
                  aOss[1] := .T.
               ELSE
                  aTotal[2] += nCuota
                  aTotal[3] += nRecargo
               ENDIF
               Anota(aCasillas, Casillas(oIva, lDevengado, lAbono), nBase, nCuota, nRecargo)
            ENDIF
         ENDIF
      ENDIF
      oIva:Skip()
   ENDDO
RETURN NIL

// Las casillas del 303 de una línea: base y cuota del IVA y base y cuota del
// recargo (0 donde el 303 no la declara), como las calcula el modelo.
STATIC FUNCTION Casillas(oIva, lDevengado, lAbono)
   LOCAL nClave := oIva:CLAVEHACIENDA, nPos
   LOCAL aIva := {0, 0}, aRec := {0, 0}
   LOCAL aGeneral := {{150, 152}, {165, 167}, {1, 3}, {153, 155}, {4, 6}, {7, 9}}
   LOCAL aRecargo := {{168, 170}, {19, 21}, {156, 158}, {22, 24}}
   LOCAL aSoportado := {{28, 29}, {30, 31}, {32, 33}, {34, 35}, {36, 37}, {38, 39}, {28, 29}, {0, 42}}
   IF oIva:TIPO == 2
      DO CASE
      CASE nClave == 0 .AND. lAbono
         aIva := {14, 15}
         aRec := {25, 26}
      CASE nClave == 0
         nPos := AScan({0, 200, 400, 500, 1000, 2100}, Round(oIva:IVA * 100, 0))
         IF nPos > 0
            aIva := aGeneral[nPos]
         ENDIF
         nPos := AScan({50, 140, 175, 520}, Round(oIva:RECARGO * 100, 0))
         IF nPos > 0
            aRec := aRecargo[nPos]
         ENDIF
      // Las exentas y no sujetas sólo declaran la base, con sus rectificativas.
      CASE nClave == 1
         aIva := {59, 0}
      CASE nClave == 2
         aIva := {60, 0}
      CASE nClave == 3
         aIva := {120, 0}
      CASE nClave == 5
         aIva := {123, 0}
      ENDCASE
   ELSEIF lDevengado
      // La cuota autorepercutida de las recibidas.
      IF nClave >= 4 .AND. nClave <= 6
         aIva := IIf(lAbono, {14, 15}, IIf(nClave == 6, {12, 13}, {10, 11}))
      ENDIF
   ELSEIF nClave >= 0 .AND. nClave <= 7
      aIva := IIf(lAbono, {40, 41}, aSoportado[nClave + 1])
   ENDIF
RETURN {aIva[1], aIva[2], aRec[1], aRec[2]}

STATIC FUNCTION Anota(aCasillas, aDonde, nBase, nCuota, nRecargo)
   Suma(aCasillas, aDonde[1], nBase)
   Suma(aCasillas, aDonde[2], nCuota)
   IF nRecargo != 0
      Suma(aCasillas, aDonde[3], nBase)
      Suma(aCasillas, aDonde[4], nRecargo)
   ENDIF
RETURN NIL

STATIC FUNCTION Suma(aCasillas, nCasilla, nImporte)
   LOCAL nPos
   IF nCasilla != 0
      nPos := AScan(aCasillas, {|a| a[1] == nCasilla})
      IF nPos == 0
         AAdd(aCasillas, {nCasilla, 0})
         nPos := Len(aCasillas)
      ENDIF
      aCasillas[nPos][2] := Round(aCasillas[nPos][2] + nImporte, 2)
   ENDIF
RETURN NIL

STATIC FUNCTION Valor(aCasillas, nCasilla)
   LOCAL nPos := AScan(aCasillas, {|a| a[1] == nCasilla})
RETURN IIf(nPos == 0, 0, aCasillas[nPos][2])

// Las casillas del modelo 303 con su suma del ejercicio, en el orden del
// impreso; las de importe cero no se muestran, salvo los totales.
STATIC FUNCTION Casillas303(aCasillas)
   LOCAL aLista := { ;
      {150, "Régimen general 0 %: base imponible"}, {152, "Régimen general 0 %: cuota"}, ;
      {165, "Régimen general 2 %: base imponible"}, {167, "Régimen general 2 %: cuota"}, ;
      {1, "Régimen general 4 %: base imponible"}, {3, "Régimen general 4 %: cuota"}, ;
      {153, "Régimen general 5 %: base imponible"}, {155, "Régimen general 5 %: cuota"}, ;
      {4, "Régimen general 10 %: base imponible"}, {6, "Régimen general 10 %: cuota"}, ;
      {7, "Régimen general 21 %: base imponible"}, {9, "Régimen general 21 %: cuota"}, ;
      {10, "Adquisiciones intracomunitarias de bienes y servicios: base"}, ;
      {11, "Adquisiciones intracomunitarias de bienes y servicios: cuota"}, ;
      {12, "Otras operaciones con inversión del sujeto pasivo: base"}, ;
      {13, "Otras operaciones con inversión del sujeto pasivo: cuota"}, ;
      {14, "Modificación de bases y cuotas: base"}, {15, "Modificación de bases y cuotas: cuota"}, ;
      {156, "Recargo de equivalencia 1,75 %: base imponible"}, {158, "Recargo de equivalencia 1,75 %: cuota"}, ;
      {168, "Recargo de equivalencia 0,5 %: base imponible"}, {170, "Recargo de equivalencia 0,5 %: cuota"}, ;
      {19, "Recargo de equivalencia 1,4 %: base imponible"}, {21, "Recargo de equivalencia 1,4 %: cuota"}, ;
      {22, "Recargo de equivalencia 5,2 %: base imponible"}, {24, "Recargo de equivalencia 5,2 %: cuota"}, ;
      {25, "Modificación de bases y cuotas del recargo de equivalencia: base"}, ;
      {26, "Modificación de bases y cuotas del recargo de equivalencia: cuota"}, ;
      {27, "Total cuota devengada"}, ;
      {28, "Operaciones interiores corrientes: base"}, {29, "Operaciones interiores corrientes: cuota"}, ;
      {30, "Operaciones interiores con bienes de inversión: base"}, ;
      {31, "Operaciones interiores con bienes de inversión: cuota"}, ;
      {32, "Importaciones de bienes corrientes: base"}, {33, "Importaciones de bienes corrientes: cuota"}, ;
      {34, "Importaciones de bienes de inversión: base"}, {35, "Importaciones de bienes de inversión: cuota"}, ;
      {36, "Adquisiciones intracomunitarias corrientes: base"}, ;
      {37, "Adquisiciones intracomunitarias corrientes: cuota"}, ;
      {38, "Adquisiciones intracomunitarias de bienes de inversión: base"}, ;
      {39, "Adquisiciones intracomunitarias de bienes de inversión: cuota"}, ;
      {40, "Rectificación de deducciones: base"}, {41, "Rectificación de deducciones: cuota"}, ;
      {42, "Compensaciones régimen especial agricultura, ganadería y pesca"}, ;
      {45, "Total a deducir"}, {46, "Resultado régimen general"}, ;
      {59, "Entregas intracomunitarias de bienes y servicios"}, ;
      {60, "Exportaciones y operaciones asimiladas"}, ;
      {120, "Operaciones no sujetas por reglas de localización"}, ;
      {123, "Operaciones no sujetas acogidas a la ventanilla única"}}
   LOCAL aFila, nImporte, nCasilla
   LOCAL nDevengada := 0, nDeducir := 0
   FOR EACH nCasilla IN {152, 167, 3, 155, 6, 9, 11, 13, 15, 158, 170, 21, 24, 26}
      nDevengada += Valor(aCasillas, nCasilla)
   NEXT
   FOR EACH nCasilla IN {29, 31, 33, 35, 37, 39, 41, 42}
      nDeducir += Valor(aCasillas, nCasilla)
   NEXT
   Suma(aCasillas, 27, nDevengada)
   Suma(aCasillas, 45, nDeducir)
   Suma(aCasillas, 46, nDevengada - nDeducir)
   ? ""
   ? "Casillas del modelo 303: sumas del ejercicio"
   ? Replicate("-", 88)
   FOR EACH aFila IN aLista
      nImporte := Valor(aCasillas, aFila[1])
      IF nImporte != 0 .OR. AScan({27, 45, 46}, aFila[1]) > 0
         ? PadR("[" + IIf(aFila[1] < 100, StrZero(aFila[1], 2), AllTrim(Str(aFila[1]))) + "] " + aFila[2], 73) + ;
           Importe(nImporte)
      ENDIF
   NEXT
RETURN NIL

STATIC FUNCTION Importe(nImporte)
RETURN PadL(Transform(nImporte, "@E 999,999,999.99"), 15)
