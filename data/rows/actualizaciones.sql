-- Upgrade steps of company files (the program's own; no official text).
-- Version 13 is the first that the program knows: its step brings nothing to
-- rebuild or run and only marks the version. The last row must carry the
-- program's schema version.
INSERT INTO Actualizaciones (Version, Sustituir, SQL, MySQL) VALUES (13, '', '', '');
-- 14: the entry that reconciled each line, the entries each close wrote, and
-- room for an 11-character BIC (a company file does not hold text widths).
INSERT INTO Actualizaciones (Version, Sustituir, SQL, MySQL) VALUES (14, '',
'ALTER TABLE Apuntes ADD COLUMN PunteoAsiento INTEGER;
CREATE INDEX IF NOT EXISTS Apuntes_PunteoAsiento ON Apuntes (PunteoAsiento);
CREATE TABLE IF NOT EXISTS Cierres (
  Periodo INTEGER NOT NULL PRIMARY KEY,
  AsientoCierre INTEGER NOT NULL DEFAULT 0,
  AsientoApertura INTEGER NOT NULL DEFAULT 0
);',
'ALTER TABLE emp_Terceros MODIFY Swift VARCHAR(11) DEFAULT '''';
ALTER TABLE emp_Bancos MODIFY Swift VARCHAR(11) DEFAULT '''';
ALTER TABLE emp_Apuntes ADD COLUMN PunteoAsiento INT,
  ADD KEY emp_Apuntes_PunteoAsiento (Empresa, PunteoAsiento);
CREATE TABLE emp_Cierres (
  Empresa INT NOT NULL,
  Periodo INT NOT NULL,
  AsientoCierre INT NOT NULL DEFAULT 0,
  AsientoApertura INT NOT NULL DEFAULT 0,
  PRIMARY KEY (Empresa, Periodo)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_nopad_bin;
CREATE OR REPLACE VIEW Apuntes AS
SELECT ID, Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe, Iva, Retencion, Punteo, Etiquetas,
       Username, FPagoID, FecVencim, FecPago, CriterioCaja, TerceroID, Color, EstadoID, Nota, RemesaID,
       Retenido, PunteoAsiento
FROM emp_Apuntes WHERE Empresa = EmpresaActiva();
CREATE VIEW Cierres AS
SELECT Periodo, AsientoCierre, AsientoApertura
FROM emp_Cierres WHERE Empresa = EmpresaActiva();
CREATE TRIGGER emp_Cierres_Empresa BEFORE INSERT ON emp_Cierres FOR EACH ROW
  SET NEW.Empresa = IFNULL(NEW.Empresa, EmpresaActiva());');

-- 15: the cash-basis records carry the surcharge paid with each payment. Older
-- records take it from their invoice, in proportion to their base; the last
-- record of a type fully paid takes what is left, so the invoice's surcharge
-- is recorded to the cent.
INSERT INTO Actualizaciones (Version, Sustituir, SQL, MySQL) VALUES (15, '',
'ALTER TABLE CriterioCaja ADD COLUMN RecPago REAL NOT NULL DEFAULT 0;
UPDATE CriterioCaja SET RecPago = ifnull((SELECT round(CriterioCaja.BasePago * (CASE WHEN f.CodIva1 = CriterioCaja.CodIvaID THEN f.Rec1 ELSE 0 END + CASE WHEN f.CodIva2 = CriterioCaja.CodIvaID THEN f.Rec2 ELSE 0 END + CASE WHEN f.CodIva3 = CriterioCaja.CodIvaID THEN f.Rec3 ELSE 0 END) / nullif(CASE WHEN f.CodIva1 = CriterioCaja.CodIvaID THEN f.Base1 ELSE 0 END + CASE WHEN f.CodIva2 = CriterioCaja.CodIvaID THEN f.Base2 ELSE 0 END + CASE WHEN f.CodIva3 = CriterioCaja.CodIvaID THEN f.Base3 ELSE 0 END, 0), 2) FROM Facturas f WHERE f.Asiento = CriterioCaja.AsientoFac), 0);
UPDATE CriterioCaja SET RecPago = (SELECT round(CASE WHEN f.CodIva1 = CriterioCaja.CodIvaID THEN f.Rec1 ELSE 0 END + CASE WHEN f.CodIva2 = CriterioCaja.CodIvaID THEN f.Rec2 ELSE 0 END + CASE WHEN f.CodIva3 = CriterioCaja.CodIvaID THEN f.Rec3 ELSE 0 END - (SELECT ifnull(sum(o.RecPago), 0) FROM CriterioCaja o WHERE o.AsientoFac = CriterioCaja.AsientoFac AND o.CodIvaID = CriterioCaja.CodIvaID AND o.CriterioCajaID <> CriterioCaja.CriterioCajaID), 2) FROM Facturas f WHERE f.Asiento = CriterioCaja.AsientoFac) WHERE CriterioCajaID = (SELECT max(o.CriterioCajaID) FROM CriterioCaja o WHERE o.AsientoFac = CriterioCaja.AsientoFac AND o.CodIvaID = CriterioCaja.CodIvaID) AND EXISTS (SELECT 1 FROM Facturas f WHERE f.Asiento = CriterioCaja.AsientoFac AND CASE WHEN f.CodIva1 = CriterioCaja.CodIvaID THEN f.Rec1 ELSE 0 END + CASE WHEN f.CodIva2 = CriterioCaja.CodIvaID THEN f.Rec2 ELSE 0 END + CASE WHEN f.CodIva3 = CriterioCaja.CodIvaID THEN f.Rec3 ELSE 0 END <> 0 AND round(CASE WHEN f.CodIva1 = CriterioCaja.CodIvaID THEN f.Base1 ELSE 0 END + CASE WHEN f.CodIva2 = CriterioCaja.CodIvaID THEN f.Base2 ELSE 0 END + CASE WHEN f.CodIva3 = CriterioCaja.CodIvaID THEN f.Base3 ELSE 0 END, 2) = (SELECT round(sum(o.BasePago), 2) FROM CriterioCaja o WHERE o.AsientoFac = CriterioCaja.AsientoFac AND o.CodIvaID = CriterioCaja.CodIvaID))',
'ALTER TABLE emp_CriterioCaja ADD COLUMN IF NOT EXISTS RecPago DECIMAL(15,2) NOT NULL DEFAULT 0 AFTER ChequeBancario;
CREATE OR REPLACE VIEW CriterioCaja AS SELECT CriterioCajaID, AsientoFac, AsientoPag, FecPago, BasePago, IvaPago, CodIvaID, FPagoID, CuentaBancaria, ChequeBancario, RecPago FROM emp_CriterioCaja WHERE Empresa = EmpresaActiva();
UPDATE emp_CriterioCaja c JOIN emp_Facturas f ON f.Empresa = c.Empresa AND f.Asiento = c.AsientoFac SET c.RecPago = ifnull(round(c.BasePago * (CASE WHEN f.CodIva1 = c.CodIvaID THEN f.Rec1 ELSE 0 END + CASE WHEN f.CodIva2 = c.CodIvaID THEN f.Rec2 ELSE 0 END + CASE WHEN f.CodIva3 = c.CodIvaID THEN f.Rec3 ELSE 0 END) / nullif(CASE WHEN f.CodIva1 = c.CodIvaID THEN f.Base1 ELSE 0 END + CASE WHEN f.CodIva2 = c.CodIvaID THEN f.Base2 ELSE 0 END + CASE WHEN f.CodIva3 = c.CodIvaID THEN f.Base3 ELSE 0 END, 0), 2), 0);
UPDATE emp_CriterioCaja c JOIN emp_Facturas f ON f.Empresa = c.Empresa AND f.Asiento = c.AsientoFac JOIN (SELECT Empresa, AsientoFac, CodIvaID, max(CriterioCajaID) AS Ultimo, sum(BasePago) AS Bases, sum(RecPago) AS Recargos FROM emp_CriterioCaja GROUP BY Empresa, AsientoFac, CodIvaID) g ON g.Empresa = c.Empresa AND g.Ultimo = c.CriterioCajaID SET c.RecPago = (CASE WHEN f.CodIva1 = c.CodIvaID THEN f.Rec1 ELSE 0 END + CASE WHEN f.CodIva2 = c.CodIvaID THEN f.Rec2 ELSE 0 END + CASE WHEN f.CodIva3 = c.CodIvaID THEN f.Rec3 ELSE 0 END) - (g.Recargos - c.RecPago) WHERE (CASE WHEN f.CodIva1 = c.CodIvaID THEN f.Rec1 ELSE 0 END + CASE WHEN f.CodIva2 = c.CodIvaID THEN f.Rec2 ELSE 0 END + CASE WHEN f.CodIva3 = c.CodIvaID THEN f.Rec3 ELSE 0 END) <> 0 AND g.Bases = (CASE WHEN f.CodIva1 = c.CodIvaID THEN f.Base1 ELSE 0 END + CASE WHEN f.CodIva2 = c.CodIvaID THEN f.Base2 ELSE 0 END + CASE WHEN f.CodIva3 = c.CodIvaID THEN f.Base3 ELSE 0 END)');

-- 16: the keys and sub-keys of the 190 in the design of the 2025 return.
-- They live in the general database, which the upgrade replaces by this
-- template; the server keeps one table for every company and gets the rows
-- of this template. Third parties coded B03 (whose meaning changed in 2025)
-- are listed in the upgrade's log. The 111 of the companies counts a payee
-- under several keys once: its line that summed the payees key by key is
-- replaced where it stands unchanged.
INSERT INTO Actualizaciones (Version, Sustituir, SQL, MySQL)
SELECT 16, '',
       'UPDATE Modelos SET PreCalc = ' || p.cambio || ' WHERE Modelo = 111',
       'DELETE FROM PerceptorClave;' || char(13, 10) ||
       'INSERT INTO PerceptorClave (Clave, SubClave, Nombre) VALUES ' ||
       (SELECT group_concat('(' || quote(Clave) || ', ' || quote(SubClave) || ', ' || quote(Nombre) || ')', ', ')
          FROM (SELECT Clave, SubClave, Nombre FROM PerceptorClave ORDER BY rowid)) || ';' || char(13, 10) ||
       'UPDATE emp_Modelos SET PreCalc = ' || p.cambio || ' WHERE Modelo = 111'
  FROM (SELECT 'REPLACE(PreCalc, ' ||
               quote('      nTotal += MODELO:GetRetenData( 1, SubStr( cClaves, nI, 1 ), hb_DefaultValue( cSubClave, "" ) )[ 1 ]') ||
               ', ' ||
               quote('      nTotal := MODELO:GetRetenData( 1, cClaves, hb_DefaultValue( cSubClave, "" ) )[ 1 ]') ||
               ')' AS cambio) p;

-- 17: the balance sheet and profit-and-loss layouts mended (every account of
-- the chart in one line, 1341, the abbreviated A-2 heading, the SME lines,
-- the deposit models' numbers of the profit and loss). A row changes only
-- where it still holds the former default, so a formula or text the user
-- edited stays (and the calculation names any account it leaves out); notes
-- are kept; a new line comes only with the total that names it. The general
-- database, which new companies and "Reestablecer desde defecto" take, is
-- replaced by this template. Generated from the former and the new rows.
INSERT INTO Actualizaciones (Version, Sustituir, SQL, MySQL) VALUES (17, '',
  'UPDATE BalanceNormal SET Cuentas = ''502, 507, (195), (197), 199, (5585)'' WHERE Codigo = 1250 AND Cuentas = ''502, 507, (195), (197), 199'';' || char(13, 10) ||
  'UPDATE BalanceNormal SET Cuentas = ''5100, 5103, 5104, 5110, 5113, 5114, 5120, 5123, 5124, 5130, 5133, 5134, 5140, 5143, 5144, 5520-, 5523-, 5524-, 5563, 5564'' WHERE Codigo = 1150 AND Cuentas = ''5103, 5104, 5113, 5114, 5123, 5124, 5133, 5134, 5143, 5144, 5523-, 5524-, 5563, 5564'';' || char(13, 10) ||
  'UPDATE BalanceNormal SET Cuentas = ''(1034), (1044), (190), (192), 194, 509, 5115, 5135, 5145, 521, 522, 523, 525, 526, 528, 550-, 551-, 5525-, 554-, 5530, 5532, 555, 5560, 5565, 5566, 560, 561, 569'' WHERE Codigo = 1140 AND Cuentas = ''(1034), (1044), (190), (192), 194, 509, 5115, 5135, 5145, 521, 522, 523, 525, 526, 528, 550-, 551-, 5525-, 554-, 5530, 5532, 555, 5565, 5566, 560, 561, 569'';' || char(13, 10) ||
  'UPDATE BalanceNormal SET Cuentas = ''1600, 1603, 1604, 1610, 1613, 1614, 1620, 1623, 1624, 1630, 1633, 1634'' WHERE Codigo = 1010 AND Cuentas = ''1603, 1604, 1613, 1614, 1623, 1624, 1633, 1634'';' || char(13, 10) ||
  'UPDATE BalanceNormal SET Cuentas = ''135, 1341'' WHERE Codigo = 860 AND Cuentas = ''135'';' || char(13, 10) ||
  'UPDATE BalanceNormal SET Cuentas = ''1340'' WHERE Codigo = 840 AND Cuentas = ''1340, 1341'';' || char(13, 10) ||
  'UPDATE BalanceNormal SET Cuentas = ''5355, 545, 548, 550+, 551+, 5525+, 554+, 565, 566, (590)'' WHERE Codigo = 590 AND Cuentas = ''5355, 545, 548, 550+, 551+, 5525+, 554+, 565, 566'';' || char(13, 10) ||
  'UPDATE BalanceNormal SET Cuentas = ''5350, 5353, 5354, 5520+, 5523+, 5524+'' WHERE Codigo = 530 AND Cuentas = ''5353, 5354, 5523+, 5524+'';' || char(13, 10) ||
  'UPDATE BalanceNormal SET Cuentas = ''5310, 5313, 5314, 5330, 5333, 5334, (5940), (5943), (5944)'' WHERE Codigo = 510 AND Cuentas = ''5313, 5314, 5333, 5334, (5943), (5944)'';' || char(13, 10) ||
  'UPDATE BalanceNormal SET Cuentas = ''5320, 5323, 5324, 5340, 5343, 5344, (5950), (5953), (5954)'' WHERE Codigo = 500 AND Cuentas = ''5323, 5324, 5343, 5344, (5953), (5954)'';' || char(13, 10) ||
  'UPDATE BalanceNormal SET Cuentas = ''5300, 5303, 5304, (5390), (5393), (5394), (593)'' WHERE Codigo = 490 AND Cuentas = ''5303, 5304, (5393), (5394), (593)'';' || char(13, 10) ||
  'UPDATE BalanceNormal SET Cuentas = ''433, 434, (4930), (4933), (4934)'' WHERE Codigo = 420 AND Cuentas = ''433, 434, (4933), (4934)'';' || char(13, 10) ||
  'UPDATE BalanceNormal SET Cuentas = ''2410, 2413, 2414, (2940), (2943), (2944)'' WHERE Codigo = 200 AND Cuentas = ''2413, 2414, (2943), (2944)'';' || char(13, 10) ||
  'UPDATE BalanceNormal SET Cuentas = ''2420, 2423, 2424, (2950), (2953), (2954)'' WHERE Codigo = 190 AND Cuentas = ''2423, 2424, (2953), (2954)'';' || char(13, 10) ||
  'UPDATE BalanceNormal SET Cuentas = ''2400, 2403, 2404, (2490), (2493), (2494), (293)'' WHERE Codigo = 180 AND Cuentas = ''2403, 2404, (2493), (2494), (293)'';' || char(13, 10) ||
  'UPDATE BalanceNormal SET Cuentas = ''212, 213, 214, 215, 216, 217, 218, 219, (2810), (2812), (2813), (2814), (2815), (2816), (2817), (2818), (2819), (2912), (2913), (2914), (2915), (2916), (2917), (2918), (2919)'' WHERE Codigo = 120 AND Cuentas = ''212, 213, 214, 215, 216, 217, 218, 219, (2812), (2813), (2814), (2815), (2816), (2817), (2818), (2819), (2912), (2913), (2914), (2915), (2916), (2917), (2918), (2919)'';' || char(13, 10) ||
  'UPDATE BalanceAbreviado SET Cuentas = ''502, 507, (195), (197), 199, (5585)'' WHERE Codigo = 590 AND Cuentas = ''502, 507, (195), (197), 199'';' || char(13, 10) ||
  'UPDATE BalanceAbreviado SET Cuentas = ''5100, 5103, 5104, 5110, 5113, 5114, 5120, 5123, 5124, 5130, 5133, 5134, 5140, 5143, 5144, 5520-, 5523-, 5524-, 5563, 5564'' WHERE Codigo = 540 AND Cuentas = ''5103, 5104, 5113, 5114, 5123, 5124, 5133, 5134, 5143, 5144, 5523-, 5524-, 5563, 5564'';' || char(13, 10) ||
  'UPDATE BalanceAbreviado SET Cuentas = ''(1034), (1044), (190), (192), 194, 500, 501, 505, 506, 509, 5115, 5135, 5145, 521, 522, 523, 525, 526, 528, 550-, 551-, 5525-, 554-, 5530, 5532, 555, 5560, 5565, 5566, 5595, 5598, 560, 561, 569'' WHERE Codigo = 530 AND Cuentas = ''(1034), (1044), (190), (192), 194, 500, 501, 505, 506, 509, 5115, 5135, 5145, 521, 522, 523, 525, 526, 528, 550-, 551-, 5525-, 554-, 5530, 5532, 555, 5565, 5566, 5595, 5598, 560, 561, 569'';' || char(13, 10) ||
  'UPDATE BalanceAbreviado SET Cuentas = ''1600, 1603, 1604, 1610, 1613, 1614, 1620, 1623, 1624, 1630, 1633, 1634'' WHERE Codigo = 420 AND Cuentas = ''1603, 1604, 1613, 1614, 1623, 1624, 1633, 1634'';' || char(13, 10) ||
  'UPDATE BalanceAbreviado SET Descrip = ''Ajustes por cambios de valor'' WHERE Codigo = 340 AND Descrip = ''Ajustes en patrimonio neto'';' || char(13, 10) ||
  'UPDATE BalanceAbreviado SET Cuentas = ''5305, 5315, 5325, 5335, 5345, 5355, (5395), 540, 541, 542, 543, 545, 546, 547, 548, (549), 550+, 551+, 5525+, 554+, 5590, 5593, 565, 566, (590), (5945), (5955), (596), (597), (598)'' WHERE Codigo = 170 AND Cuentas = ''5305, 5315, 5325, 5335, 5345, 5355, (5395), 540, 541, 542, 543, 545, 546, 547, 548, (549), 550+, 551+, 5525+, 554+, 5590, 5593, 565, 566, (5945), (5955), (596), (597), (598)'';' || char(13, 10) ||
  'UPDATE BalanceAbreviado SET Cuentas = ''5300, 5303, 5304, 5310, 5313, 5314, 5320, 5323, 5324, 5330, 5333, 5334, 5340, 5343, 5344, 5350, 5353, 5354, (5390), (5393), (5394), 5520+, 5523+, 5524+, (593), (5940), (5943), (5944), (5950), (5953), (5954)'' WHERE Codigo = 160 AND Cuentas = ''5303, 5304, 5313, 5314, 5323, 5324, 5333, 5334, 5343, 5344, 5353, 5354, (5393), (5394), 5523+, 5524+, (593), (5943), (5944), (5953), (5954)'';' || char(13, 10) ||
  'UPDATE BalanceAbreviado SET Cuentas = ''2400, 2403, 2404, 2410, 2413, 2414, 2420, 2423, 2424, (2490), (2493), (2494), (293), (2940), (2943), (2944), (2950), (2953), (2954)'' WHERE Codigo = 50 AND Cuentas = ''2403, 2404, 2413, 2414, 2423, 2424, (2493), (2494), (293), (2943), (2944), (2953), (2954)'';' || char(13, 10) ||
  'UPDATE BalancePyme SET Cuentas = ''502, 507, (195), (197), 199, (5585)'' WHERE Codigo = 570 AND Cuentas = ''502, 507, (195), (197), 199'';' || char(13, 10) ||
  'UPDATE BalancePyme SET Cuentas = ''5100, 5103, 5104, 5110, 5113, 5114, 5120, 5123, 5124, 5130, 5133, 5134, 5140, 5143, 5144, 5520-, 5523-, 5524-, 5563, 5564'' WHERE Codigo = 520 AND Cuentas = ''5103, 5104, 5113, 5114, 5123, 5124, 5133, 5134, 5143, 5144, 5523-, 5524-, 5563, 5564'';' || char(13, 10) ||
  'UPDATE BalancePyme SET Cuentas = ''(1034), (1044), (190), (192), 194, 500, 501, 505, 506, 509, 5115, 5135, 5145, 521, 522, 523, 525, 526, 528, 550-, 551-, 5525-, 554-, 5530, 5532, 555, 5560, 5565, 5566, 5595, 5598, 560, 561, 569'' WHERE Codigo = 510 AND Cuentas = ''(1034), (1044), (190), (192), 194, 500, 501, 505, 506, 509, 5115, 5135, 5145, 521, 522, 523, 525, 526, 528, 550-, 551-, 5525-, 554-, 5530, 5532, 555, 5565, 5566, 5595, 5598, 560, 561, 569'';' || char(13, 10) ||
  'UPDATE BalancePyme SET Cuentas = ''1600, 1603, 1604, 1610, 1613, 1614, 1620, 1623, 1624, 1630, 1633, 1634'' WHERE Codigo = 410 AND Cuentas = ''1603, 1604, 1613, 1614, 1623, 1624, 1633, 1634'';' || char(13, 10) ||
  'UPDATE BalancePyme SET Cuentas = ''137'' WHERE Codigo = 330 AND Cuentas = ''133, 1340, 1341, 135, 136, 137'';' || char(13, 10) ||
  'UPDATE BalancePyme SET Cuentas = ''111, 112, 113, 114, 115, 119'' WHERE Codigo = 260 AND Cuentas = ''112, 113, 114, 115, 119'';' || char(13, 10) ||
  'UPDATE BalancePyme SET Cuentas = ''P.1.I+P.1.II+P.1.III+P.1.IV+P.1.V+P.1.VI+P.1.VII+P.1.VIII'' WHERE Codigo = 210 AND Cuentas = ''P.1.I+P.1.II+P.1.III+P.1.IV+P.1.V+P.1.VI+P.1.VII+P.1.VIII+P.1.IX'';' || char(13, 10) ||
  'UPDATE BalancePyme SET Cuentas = ''5305, 5315, 5325, 5335, 5345, 5355, (5395), 540, 541, 542, 543, 545, 546, 547, 548, (549), 550+, 551+, 5525+, 554+, 5590, 5593, 565, 566, (590), (5935), (5945), (5955), (596), (597), (598)'' WHERE Codigo = 160 AND Cuentas = ''5305, 5315, 5325, 5335, 5345, 5355, (5395), 540, 541, 542, 543, 545, 546, 547, 548, (549), 550+, 551+, 5525+, 554+, 5590, 5593, 565, 566, (5945), (5955), (596), (597), (598)'';' || char(13, 10) ||
  'UPDATE BalancePyme SET Cuentas = ''5300, 5303, 5304, 5310, 5313, 5314, 5320, 5323, 5324, 5330, 5333, 5334, 5340, 5343, 5344, 5350, 5353, 5354, (5390), (5393), (5394), 5520+, 5523+, 5524+, (5930), (5933), (5934), (5940), (5943), (5944), (5950), (5953), (5954)'' WHERE Codigo = 150 AND Cuentas = ''5303, 5304, 5313, 5314, 5323, 5324, 5333, 5334, 5343, 5344, 5353, 5354, (5393), (5394), 5523+, 5524+, (593), (5943), (5944), (5953), (5954)'';' || char(13, 10) ||
  'UPDATE BalancePyme SET Cuentas = ''2405, 2415, 2425, (2495), 250, 251, 252, 253, 254, 255, 257, 258, (259), 26, (2935), (2945), (2955), (296), (297), (298)'' WHERE Codigo = 60 AND Cuentas = ''2405, 2415, 2425, (2495), 250, 251, 252, 253, 254, 255, 257, 258, (259), 26, (2945), (2955), (296), (297), (298)'';' || char(13, 10) ||
  'UPDATE BalancePyme SET Cuentas = ''2400, 2403, 2404, 2410, 2413, 2414, 2420, 2423, 2424, (2490), (2493), (2494), (2930), (2933), (2934), (2940), (2943), (2944), (2950), (2953), (2954)'' WHERE Codigo = 50 AND Cuentas = ''2403, 2404, 2413, 2414, 2423, 2424, (2493), (2494), (293), (2943), (2944), (2953), (2954)'';' || char(13, 10) ||
  'DELETE FROM BalancePyme WHERE Codigo = 320 AND Id = ''P.1.IX'' AND Cuentas = ''111'' AND EXISTS (SELECT 1 FROM BalancePyme p WHERE p.Codigo = 210 AND p.Cuentas = ''P.1.I+P.1.II+P.1.III+P.1.IV+P.1.V+P.1.VI+P.1.VII+P.1.VIII'');' || char(13, 10) ||
  'UPDATE PygNormal SET Descrip = ''RESULTADO DEL EJERCICIO (A.4 + 21)'', Cuentas = ''A.4+21'' WHERE Codigo = 570 AND Descrip = ''RESULTADO DEL EJERCICIO (A.4 + 20)'' AND Cuentas = ''A.4+20'';' || char(13, 10) ||
  'UPDATE PygNormal SET Id = ''21'' WHERE Codigo = 560 AND Id = ''20'';' || char(13, 10) ||
  'UPDATE PygNormal SET Descrip = ''RESULTADO DEL EJERCICIO PROCEDENTE DE OPERACIONES CONTINUADAS (A.3 + 20)'', Cuentas = ''A.3+20'' WHERE Codigo = 540 AND Descrip = ''RESULTADO DEL EJERCICIO PROCEDENTE DE OPERACIONES CONTINUADAS (A.3 + 19)'' AND Cuentas = ''A.3+19'';' || char(13, 10) ||
  'UPDATE PygNormal SET Id = ''20'' WHERE Codigo = 530 AND Id = ''19'';' || char(13, 10) ||
  'UPDATE PygNormal SET Descrip = ''RESULTADO FINANCIERO (14 + 15 + 16 + 17 + 18 + 19)'', Cuentas = ''14+15+16+17+18+19'' WHERE Codigo = 510 AND Descrip = ''RESULTADO FINANCIERO (14 + 15 + 16 + 17 + 18)'' AND Cuentas = ''14+15+16+17+18'';' || char(13, 10) ||
  'UPDATE PygNormal SET Cuentas = ''14.a+14.b+14.c'' WHERE Codigo = 330 AND Cuentas = ''14.a+14.b'';' || char(13, 10) ||
  'INSERT INTO PygNormal (Codigo, Id, Calculo, Descrip, Cuentas, Nota, CodOficial) SELECT 395, ''14.c'', 0, ''Imputación de subvenciones, donaciones y legados de carácter financiero'', '''', '''', ''41430'' WHERE NOT EXISTS (SELECT 1 FROM PygNormal WHERE Codigo = 395) AND EXISTS (SELECT 1 FROM PygNormal WHERE Codigo = 330 AND Cuentas = ''14.a+14.b+14.c'');' || char(13, 10) ||
  'INSERT INTO PygNormal (Codigo, Id, Calculo, Descrip, Cuentas, Nota, CodOficial) SELECT 502, ''19'', 1, ''Otros ingresos y gastos de carácter financiero'', ''19.a+19.b+19.c'', '''', ''42100'' WHERE NOT EXISTS (SELECT 1 FROM PygNormal WHERE Codigo = 502) AND EXISTS (SELECT 1 FROM PygNormal WHERE Codigo = 510 AND Cuentas = ''14+15+16+17+18+19'');' || char(13, 10) ||
  'INSERT INTO PygNormal (Codigo, Id, Calculo, Descrip, Cuentas, Nota, CodOficial) SELECT 504, ''19.a'', 0, ''Incorporación al activo de gastos financieros'', '''', '''', ''42110'' WHERE NOT EXISTS (SELECT 1 FROM PygNormal WHERE Codigo = 504) AND EXISTS (SELECT 1 FROM PygNormal WHERE Codigo = 502 AND Cuentas = ''19.a+19.b+19.c'');' || char(13, 10) ||
  'INSERT INTO PygNormal (Codigo, Id, Calculo, Descrip, Cuentas, Nota, CodOficial) SELECT 506, ''19.b'', 0, ''Ingresos financieros derivados de convenios de acreedores'', '''', '''', ''42120'' WHERE NOT EXISTS (SELECT 1 FROM PygNormal WHERE Codigo = 506) AND EXISTS (SELECT 1 FROM PygNormal WHERE Codigo = 502 AND Cuentas = ''19.a+19.b+19.c'');' || char(13, 10) ||
  'INSERT INTO PygNormal (Codigo, Id, Calculo, Descrip, Cuentas, Nota, CodOficial) SELECT 508, ''19.c'', 0, ''Resto de ingresos y gastos'', '''', '''', ''42130'' WHERE NOT EXISTS (SELECT 1 FROM PygNormal WHERE Codigo = 508) AND EXISTS (SELECT 1 FROM PygNormal WHERE Codigo = 502 AND Cuentas = ''19.a+19.b+19.c'');' || char(13, 10) ||
  'UPDATE PygAbreviado SET Calculo = 4, Descrip = ''RESULTADO DEL EJERCICIO (C + 20)'', Cuentas = ''C+20'' WHERE Codigo = 230 AND Calculo = 3 AND Descrip = ''RESULTADO DEL EJERCICIO (C + 19)'' AND Cuentas = ''C+19'';' || char(13, 10) ||
  'UPDATE PygAbreviado SET Id = ''20'' WHERE Codigo = 220 AND Id = ''19'';' || char(13, 10) ||
  'UPDATE PygAbreviado SET Calculo = 3 WHERE Codigo = 210 AND Calculo = 2;' || char(13, 10) ||
  'UPDATE PygAbreviado SET Calculo = 2, Descrip = ''RESULTADO FINANCIERO (14 + 15 + 16 + 17 + 18 + 19)'', Cuentas = ''14+15+16+17+18+19'' WHERE Codigo = 200 AND Calculo = 1 AND Descrip = ''RESULTADO FINANCIERO (14 + 15 + 16 + 17 + 18)'' AND Cuentas = ''14+15+16+17+18'';' || char(13, 10) ||
  'UPDATE PygAbreviado SET Calculo = 1, Cuentas = ''14.a+14.b'' WHERE Codigo = 150 AND Calculo = 0 AND Cuentas = ''760, 761, 762, 767, 769'';' || char(13, 10) ||
  'INSERT INTO PygAbreviado (Codigo, Id, Calculo, Descrip, Cuentas, Nota, CodOficial) SELECT 152, ''14.a'', 0, ''Imputación de subvenciones, donaciones y legados de carácter financiero'', '''', '''', ''41430'' WHERE NOT EXISTS (SELECT 1 FROM PygAbreviado WHERE Codigo = 152) AND EXISTS (SELECT 1 FROM PygAbreviado WHERE Codigo = 150 AND Cuentas = ''14.a+14.b'');' || char(13, 10) ||
  'INSERT INTO PygAbreviado (Codigo, Id, Calculo, Descrip, Cuentas, Nota, CodOficial) SELECT 154, ''14.b'', 0, ''Otros ingresos financieros'', ''760, 761, 762, 767, 769'', '''', ''41490'' WHERE NOT EXISTS (SELECT 1 FROM PygAbreviado WHERE Codigo = 154) AND EXISTS (SELECT 1 FROM PygAbreviado WHERE Codigo = 150 AND Cuentas = ''14.a+14.b'');' || char(13, 10) ||
  'INSERT INTO PygAbreviado (Codigo, Id, Calculo, Descrip, Cuentas, Nota, CodOficial) SELECT 192, ''19'', 1, ''Otros ingresos y gastos de carácter financiero'', ''19.a+19.b+19.c'', '''', ''42100'' WHERE NOT EXISTS (SELECT 1 FROM PygAbreviado WHERE Codigo = 192) AND EXISTS (SELECT 1 FROM PygAbreviado WHERE Codigo = 200 AND Cuentas = ''14+15+16+17+18+19'');' || char(13, 10) ||
  'INSERT INTO PygAbreviado (Codigo, Id, Calculo, Descrip, Cuentas, Nota, CodOficial) SELECT 194, ''19.a'', 0, ''Incorporación al activo de gastos financieros'', '''', '''', ''42110'' WHERE NOT EXISTS (SELECT 1 FROM PygAbreviado WHERE Codigo = 194) AND EXISTS (SELECT 1 FROM PygAbreviado WHERE Codigo = 192 AND Cuentas = ''19.a+19.b+19.c'');' || char(13, 10) ||
  'INSERT INTO PygAbreviado (Codigo, Id, Calculo, Descrip, Cuentas, Nota, CodOficial) SELECT 196, ''19.b'', 0, ''Ingresos financieros derivados de convenios de acreedores'', '''', '''', ''42120'' WHERE NOT EXISTS (SELECT 1 FROM PygAbreviado WHERE Codigo = 196) AND EXISTS (SELECT 1 FROM PygAbreviado WHERE Codigo = 192 AND Cuentas = ''19.a+19.b+19.c'');' || char(13, 10) ||
  'INSERT INTO PygAbreviado (Codigo, Id, Calculo, Descrip, Cuentas, Nota, CodOficial) SELECT 198, ''19.c'', 0, ''Resto de ingresos y gastos'', '''', '''', ''42130'' WHERE NOT EXISTS (SELECT 1 FROM PygAbreviado WHERE Codigo = 198) AND EXISTS (SELECT 1 FROM PygAbreviado WHERE Codigo = 192 AND Cuentas = ''19.a+19.b+19.c'');',
  'UPDATE emp_BalanceNormal SET Cuentas = ''502, 507, (195), (197), 199, (5585)'' WHERE Codigo = 1250 AND Cuentas = ''502, 507, (195), (197), 199'';' || char(13, 10) ||
  'UPDATE emp_BalanceNormal SET Cuentas = ''5100, 5103, 5104, 5110, 5113, 5114, 5120, 5123, 5124, 5130, 5133, 5134, 5140, 5143, 5144, 5520-, 5523-, 5524-, 5563, 5564'' WHERE Codigo = 1150 AND Cuentas = ''5103, 5104, 5113, 5114, 5123, 5124, 5133, 5134, 5143, 5144, 5523-, 5524-, 5563, 5564'';' || char(13, 10) ||
  'UPDATE emp_BalanceNormal SET Cuentas = ''(1034), (1044), (190), (192), 194, 509, 5115, 5135, 5145, 521, 522, 523, 525, 526, 528, 550-, 551-, 5525-, 554-, 5530, 5532, 555, 5560, 5565, 5566, 560, 561, 569'' WHERE Codigo = 1140 AND Cuentas = ''(1034), (1044), (190), (192), 194, 509, 5115, 5135, 5145, 521, 522, 523, 525, 526, 528, 550-, 551-, 5525-, 554-, 5530, 5532, 555, 5565, 5566, 560, 561, 569'';' || char(13, 10) ||
  'UPDATE emp_BalanceNormal SET Cuentas = ''1600, 1603, 1604, 1610, 1613, 1614, 1620, 1623, 1624, 1630, 1633, 1634'' WHERE Codigo = 1010 AND Cuentas = ''1603, 1604, 1613, 1614, 1623, 1624, 1633, 1634'';' || char(13, 10) ||
  'UPDATE emp_BalanceNormal SET Cuentas = ''135, 1341'' WHERE Codigo = 860 AND Cuentas = ''135'';' || char(13, 10) ||
  'UPDATE emp_BalanceNormal SET Cuentas = ''1340'' WHERE Codigo = 840 AND Cuentas = ''1340, 1341'';' || char(13, 10) ||
  'UPDATE emp_BalanceNormal SET Cuentas = ''5355, 545, 548, 550+, 551+, 5525+, 554+, 565, 566, (590)'' WHERE Codigo = 590 AND Cuentas = ''5355, 545, 548, 550+, 551+, 5525+, 554+, 565, 566'';' || char(13, 10) ||
  'UPDATE emp_BalanceNormal SET Cuentas = ''5350, 5353, 5354, 5520+, 5523+, 5524+'' WHERE Codigo = 530 AND Cuentas = ''5353, 5354, 5523+, 5524+'';' || char(13, 10) ||
  'UPDATE emp_BalanceNormal SET Cuentas = ''5310, 5313, 5314, 5330, 5333, 5334, (5940), (5943), (5944)'' WHERE Codigo = 510 AND Cuentas = ''5313, 5314, 5333, 5334, (5943), (5944)'';' || char(13, 10) ||
  'UPDATE emp_BalanceNormal SET Cuentas = ''5320, 5323, 5324, 5340, 5343, 5344, (5950), (5953), (5954)'' WHERE Codigo = 500 AND Cuentas = ''5323, 5324, 5343, 5344, (5953), (5954)'';' || char(13, 10) ||
  'UPDATE emp_BalanceNormal SET Cuentas = ''5300, 5303, 5304, (5390), (5393), (5394), (593)'' WHERE Codigo = 490 AND Cuentas = ''5303, 5304, (5393), (5394), (593)'';' || char(13, 10) ||
  'UPDATE emp_BalanceNormal SET Cuentas = ''433, 434, (4930), (4933), (4934)'' WHERE Codigo = 420 AND Cuentas = ''433, 434, (4933), (4934)'';' || char(13, 10) ||
  'UPDATE emp_BalanceNormal SET Cuentas = ''2410, 2413, 2414, (2940), (2943), (2944)'' WHERE Codigo = 200 AND Cuentas = ''2413, 2414, (2943), (2944)'';' || char(13, 10) ||
  'UPDATE emp_BalanceNormal SET Cuentas = ''2420, 2423, 2424, (2950), (2953), (2954)'' WHERE Codigo = 190 AND Cuentas = ''2423, 2424, (2953), (2954)'';' || char(13, 10) ||
  'UPDATE emp_BalanceNormal SET Cuentas = ''2400, 2403, 2404, (2490), (2493), (2494), (293)'' WHERE Codigo = 180 AND Cuentas = ''2403, 2404, (2493), (2494), (293)'';' || char(13, 10) ||
  'UPDATE emp_BalanceNormal SET Cuentas = ''212, 213, 214, 215, 216, 217, 218, 219, (2810), (2812), (2813), (2814), (2815), (2816), (2817), (2818), (2819), (2912), (2913), (2914), (2915), (2916), (2917), (2918), (2919)'' WHERE Codigo = 120 AND Cuentas = ''212, 213, 214, 215, 216, 217, 218, 219, (2812), (2813), (2814), (2815), (2816), (2817), (2818), (2819), (2912), (2913), (2914), (2915), (2916), (2917), (2918), (2919)'';' || char(13, 10) ||
  'UPDATE emp_BalanceAbreviado SET Cuentas = ''502, 507, (195), (197), 199, (5585)'' WHERE Codigo = 590 AND Cuentas = ''502, 507, (195), (197), 199'';' || char(13, 10) ||
  'UPDATE emp_BalanceAbreviado SET Cuentas = ''5100, 5103, 5104, 5110, 5113, 5114, 5120, 5123, 5124, 5130, 5133, 5134, 5140, 5143, 5144, 5520-, 5523-, 5524-, 5563, 5564'' WHERE Codigo = 540 AND Cuentas = ''5103, 5104, 5113, 5114, 5123, 5124, 5133, 5134, 5143, 5144, 5523-, 5524-, 5563, 5564'';' || char(13, 10) ||
  'UPDATE emp_BalanceAbreviado SET Cuentas = ''(1034), (1044), (190), (192), 194, 500, 501, 505, 506, 509, 5115, 5135, 5145, 521, 522, 523, 525, 526, 528, 550-, 551-, 5525-, 554-, 5530, 5532, 555, 5560, 5565, 5566, 5595, 5598, 560, 561, 569'' WHERE Codigo = 530 AND Cuentas = ''(1034), (1044), (190), (192), 194, 500, 501, 505, 506, 509, 5115, 5135, 5145, 521, 522, 523, 525, 526, 528, 550-, 551-, 5525-, 554-, 5530, 5532, 555, 5565, 5566, 5595, 5598, 560, 561, 569'';' || char(13, 10) ||
  'UPDATE emp_BalanceAbreviado SET Cuentas = ''1600, 1603, 1604, 1610, 1613, 1614, 1620, 1623, 1624, 1630, 1633, 1634'' WHERE Codigo = 420 AND Cuentas = ''1603, 1604, 1613, 1614, 1623, 1624, 1633, 1634'';' || char(13, 10) ||
  'UPDATE emp_BalanceAbreviado SET Descrip = ''Ajustes por cambios de valor'' WHERE Codigo = 340 AND Descrip = ''Ajustes en patrimonio neto'';' || char(13, 10) ||
  'UPDATE emp_BalanceAbreviado SET Cuentas = ''5305, 5315, 5325, 5335, 5345, 5355, (5395), 540, 541, 542, 543, 545, 546, 547, 548, (549), 550+, 551+, 5525+, 554+, 5590, 5593, 565, 566, (590), (5945), (5955), (596), (597), (598)'' WHERE Codigo = 170 AND Cuentas = ''5305, 5315, 5325, 5335, 5345, 5355, (5395), 540, 541, 542, 543, 545, 546, 547, 548, (549), 550+, 551+, 5525+, 554+, 5590, 5593, 565, 566, (5945), (5955), (596), (597), (598)'';' || char(13, 10) ||
  'UPDATE emp_BalanceAbreviado SET Cuentas = ''5300, 5303, 5304, 5310, 5313, 5314, 5320, 5323, 5324, 5330, 5333, 5334, 5340, 5343, 5344, 5350, 5353, 5354, (5390), (5393), (5394), 5520+, 5523+, 5524+, (593), (5940), (5943), (5944), (5950), (5953), (5954)'' WHERE Codigo = 160 AND Cuentas = ''5303, 5304, 5313, 5314, 5323, 5324, 5333, 5334, 5343, 5344, 5353, 5354, (5393), (5394), 5523+, 5524+, (593), (5943), (5944), (5953), (5954)'';' || char(13, 10) ||
  'UPDATE emp_BalanceAbreviado SET Cuentas = ''2400, 2403, 2404, 2410, 2413, 2414, 2420, 2423, 2424, (2490), (2493), (2494), (293), (2940), (2943), (2944), (2950), (2953), (2954)'' WHERE Codigo = 50 AND Cuentas = ''2403, 2404, 2413, 2414, 2423, 2424, (2493), (2494), (293), (2943), (2944), (2953), (2954)'';' || char(13, 10) ||
  'UPDATE emp_BalancePyme SET Cuentas = ''502, 507, (195), (197), 199, (5585)'' WHERE Codigo = 570 AND Cuentas = ''502, 507, (195), (197), 199'';' || char(13, 10) ||
  'UPDATE emp_BalancePyme SET Cuentas = ''5100, 5103, 5104, 5110, 5113, 5114, 5120, 5123, 5124, 5130, 5133, 5134, 5140, 5143, 5144, 5520-, 5523-, 5524-, 5563, 5564'' WHERE Codigo = 520 AND Cuentas = ''5103, 5104, 5113, 5114, 5123, 5124, 5133, 5134, 5143, 5144, 5523-, 5524-, 5563, 5564'';' || char(13, 10) ||
  'UPDATE emp_BalancePyme SET Cuentas = ''(1034), (1044), (190), (192), 194, 500, 501, 505, 506, 509, 5115, 5135, 5145, 521, 522, 523, 525, 526, 528, 550-, 551-, 5525-, 554-, 5530, 5532, 555, 5560, 5565, 5566, 5595, 5598, 560, 561, 569'' WHERE Codigo = 510 AND Cuentas = ''(1034), (1044), (190), (192), 194, 500, 501, 505, 506, 509, 5115, 5135, 5145, 521, 522, 523, 525, 526, 528, 550-, 551-, 5525-, 554-, 5530, 5532, 555, 5565, 5566, 5595, 5598, 560, 561, 569'';' || char(13, 10) ||
  'UPDATE emp_BalancePyme SET Cuentas = ''1600, 1603, 1604, 1610, 1613, 1614, 1620, 1623, 1624, 1630, 1633, 1634'' WHERE Codigo = 410 AND Cuentas = ''1603, 1604, 1613, 1614, 1623, 1624, 1633, 1634'';' || char(13, 10) ||
  'UPDATE emp_BalancePyme SET Cuentas = ''137'' WHERE Codigo = 330 AND Cuentas = ''133, 1340, 1341, 135, 136, 137'';' || char(13, 10) ||
  'UPDATE emp_BalancePyme SET Cuentas = ''111, 112, 113, 114, 115, 119'' WHERE Codigo = 260 AND Cuentas = ''112, 113, 114, 115, 119'';' || char(13, 10) ||
  'UPDATE emp_BalancePyme SET Cuentas = ''P.1.I+P.1.II+P.1.III+P.1.IV+P.1.V+P.1.VI+P.1.VII+P.1.VIII'' WHERE Codigo = 210 AND Cuentas = ''P.1.I+P.1.II+P.1.III+P.1.IV+P.1.V+P.1.VI+P.1.VII+P.1.VIII+P.1.IX'';' || char(13, 10) ||
  'UPDATE emp_BalancePyme SET Cuentas = ''5305, 5315, 5325, 5335, 5345, 5355, (5395), 540, 541, 542, 543, 545, 546, 547, 548, (549), 550+, 551+, 5525+, 554+, 5590, 5593, 565, 566, (590), (5935), (5945), (5955), (596), (597), (598)'' WHERE Codigo = 160 AND Cuentas = ''5305, 5315, 5325, 5335, 5345, 5355, (5395), 540, 541, 542, 543, 545, 546, 547, 548, (549), 550+, 551+, 5525+, 554+, 5590, 5593, 565, 566, (5945), (5955), (596), (597), (598)'';' || char(13, 10) ||
  'UPDATE emp_BalancePyme SET Cuentas = ''5300, 5303, 5304, 5310, 5313, 5314, 5320, 5323, 5324, 5330, 5333, 5334, 5340, 5343, 5344, 5350, 5353, 5354, (5390), (5393), (5394), 5520+, 5523+, 5524+, (5930), (5933), (5934), (5940), (5943), (5944), (5950), (5953), (5954)'' WHERE Codigo = 150 AND Cuentas = ''5303, 5304, 5313, 5314, 5323, 5324, 5333, 5334, 5343, 5344, 5353, 5354, (5393), (5394), 5523+, 5524+, (593), (5943), (5944), (5953), (5954)'';' || char(13, 10) ||
  'UPDATE emp_BalancePyme SET Cuentas = ''2405, 2415, 2425, (2495), 250, 251, 252, 253, 254, 255, 257, 258, (259), 26, (2935), (2945), (2955), (296), (297), (298)'' WHERE Codigo = 60 AND Cuentas = ''2405, 2415, 2425, (2495), 250, 251, 252, 253, 254, 255, 257, 258, (259), 26, (2945), (2955), (296), (297), (298)'';' || char(13, 10) ||
  'UPDATE emp_BalancePyme SET Cuentas = ''2400, 2403, 2404, 2410, 2413, 2414, 2420, 2423, 2424, (2490), (2493), (2494), (2930), (2933), (2934), (2940), (2943), (2944), (2950), (2953), (2954)'' WHERE Codigo = 50 AND Cuentas = ''2403, 2404, 2413, 2414, 2423, 2424, (2493), (2494), (293), (2943), (2944), (2953), (2954)'';' || char(13, 10) ||
  'DELETE d FROM emp_BalancePyme d JOIN emp_BalancePyme p ON p.Empresa = d.Empresa AND p.Codigo = 210 AND p.Cuentas = ''P.1.I+P.1.II+P.1.III+P.1.IV+P.1.V+P.1.VI+P.1.VII+P.1.VIII'' WHERE d.Codigo = 320 AND d.Id = ''P.1.IX'' AND d.Cuentas = ''111'';' || char(13, 10) ||
  'UPDATE emp_PygNormal SET Descrip = ''RESULTADO DEL EJERCICIO (A.4 + 21)'', Cuentas = ''A.4+21'' WHERE Codigo = 570 AND Descrip = ''RESULTADO DEL EJERCICIO (A.4 + 20)'' AND Cuentas = ''A.4+20'';' || char(13, 10) ||
  'UPDATE emp_PygNormal SET Id = ''21'' WHERE Codigo = 560 AND Id = ''20'';' || char(13, 10) ||
  'UPDATE emp_PygNormal SET Descrip = ''RESULTADO DEL EJERCICIO PROCEDENTE DE OPERACIONES CONTINUADAS (A.3 + 20)'', Cuentas = ''A.3+20'' WHERE Codigo = 540 AND Descrip = ''RESULTADO DEL EJERCICIO PROCEDENTE DE OPERACIONES CONTINUADAS (A.3 + 19)'' AND Cuentas = ''A.3+19'';' || char(13, 10) ||
  'UPDATE emp_PygNormal SET Id = ''20'' WHERE Codigo = 530 AND Id = ''19'';' || char(13, 10) ||
  'UPDATE emp_PygNormal SET Descrip = ''RESULTADO FINANCIERO (14 + 15 + 16 + 17 + 18 + 19)'', Cuentas = ''14+15+16+17+18+19'' WHERE Codigo = 510 AND Descrip = ''RESULTADO FINANCIERO (14 + 15 + 16 + 17 + 18)'' AND Cuentas = ''14+15+16+17+18'';' || char(13, 10) ||
  'UPDATE emp_PygNormal SET Cuentas = ''14.a+14.b+14.c'' WHERE Codigo = 330 AND Cuentas = ''14.a+14.b'';' || char(13, 10) ||
  'INSERT INTO emp_PygNormal (Empresa, Codigo, Id, Calculo, Descrip, Cuentas, Nota, CodOficial) SELECT p.Empresa, 395, ''14.c'', 0, ''Imputación de subvenciones, donaciones y legados de carácter financiero'', '''', '''', ''41430'' FROM emp_PygNormal p WHERE p.Codigo = 330 AND p.Cuentas = ''14.a+14.b+14.c'' AND NOT EXISTS (SELECT 1 FROM emp_PygNormal q WHERE q.Empresa = p.Empresa AND q.Codigo = 395);' || char(13, 10) ||
  'INSERT INTO emp_PygNormal (Empresa, Codigo, Id, Calculo, Descrip, Cuentas, Nota, CodOficial) SELECT p.Empresa, 502, ''19'', 1, ''Otros ingresos y gastos de carácter financiero'', ''19.a+19.b+19.c'', '''', ''42100'' FROM emp_PygNormal p WHERE p.Codigo = 510 AND p.Cuentas = ''14+15+16+17+18+19'' AND NOT EXISTS (SELECT 1 FROM emp_PygNormal q WHERE q.Empresa = p.Empresa AND q.Codigo = 502);' || char(13, 10) ||
  'INSERT INTO emp_PygNormal (Empresa, Codigo, Id, Calculo, Descrip, Cuentas, Nota, CodOficial) SELECT p.Empresa, 504, ''19.a'', 0, ''Incorporación al activo de gastos financieros'', '''', '''', ''42110'' FROM emp_PygNormal p WHERE p.Codigo = 502 AND p.Cuentas = ''19.a+19.b+19.c'' AND NOT EXISTS (SELECT 1 FROM emp_PygNormal q WHERE q.Empresa = p.Empresa AND q.Codigo = 504);' || char(13, 10) ||
  'INSERT INTO emp_PygNormal (Empresa, Codigo, Id, Calculo, Descrip, Cuentas, Nota, CodOficial) SELECT p.Empresa, 506, ''19.b'', 0, ''Ingresos financieros derivados de convenios de acreedores'', '''', '''', ''42120'' FROM emp_PygNormal p WHERE p.Codigo = 502 AND p.Cuentas = ''19.a+19.b+19.c'' AND NOT EXISTS (SELECT 1 FROM emp_PygNormal q WHERE q.Empresa = p.Empresa AND q.Codigo = 506);' || char(13, 10) ||
  'INSERT INTO emp_PygNormal (Empresa, Codigo, Id, Calculo, Descrip, Cuentas, Nota, CodOficial) SELECT p.Empresa, 508, ''19.c'', 0, ''Resto de ingresos y gastos'', '''', '''', ''42130'' FROM emp_PygNormal p WHERE p.Codigo = 502 AND p.Cuentas = ''19.a+19.b+19.c'' AND NOT EXISTS (SELECT 1 FROM emp_PygNormal q WHERE q.Empresa = p.Empresa AND q.Codigo = 508);' || char(13, 10) ||
  'UPDATE emp_PygAbreviado SET Calculo = 4, Descrip = ''RESULTADO DEL EJERCICIO (C + 20)'', Cuentas = ''C+20'' WHERE Codigo = 230 AND Calculo = 3 AND Descrip = ''RESULTADO DEL EJERCICIO (C + 19)'' AND Cuentas = ''C+19'';' || char(13, 10) ||
  'UPDATE emp_PygAbreviado SET Id = ''20'' WHERE Codigo = 220 AND Id = ''19'';' || char(13, 10) ||
  'UPDATE emp_PygAbreviado SET Calculo = 3 WHERE Codigo = 210 AND Calculo = 2;' || char(13, 10) ||
  'UPDATE emp_PygAbreviado SET Calculo = 2, Descrip = ''RESULTADO FINANCIERO (14 + 15 + 16 + 17 + 18 + 19)'', Cuentas = ''14+15+16+17+18+19'' WHERE Codigo = 200 AND Calculo = 1 AND Descrip = ''RESULTADO FINANCIERO (14 + 15 + 16 + 17 + 18)'' AND Cuentas = ''14+15+16+17+18'';' || char(13, 10) ||
  'UPDATE emp_PygAbreviado SET Calculo = 1, Cuentas = ''14.a+14.b'' WHERE Codigo = 150 AND Calculo = 0 AND Cuentas = ''760, 761, 762, 767, 769'';' || char(13, 10) ||
  'INSERT INTO emp_PygAbreviado (Empresa, Codigo, Id, Calculo, Descrip, Cuentas, Nota, CodOficial) SELECT p.Empresa, 152, ''14.a'', 0, ''Imputación de subvenciones, donaciones y legados de carácter financiero'', '''', '''', ''41430'' FROM emp_PygAbreviado p WHERE p.Codigo = 150 AND p.Cuentas = ''14.a+14.b'' AND NOT EXISTS (SELECT 1 FROM emp_PygAbreviado q WHERE q.Empresa = p.Empresa AND q.Codigo = 152);' || char(13, 10) ||
  'INSERT INTO emp_PygAbreviado (Empresa, Codigo, Id, Calculo, Descrip, Cuentas, Nota, CodOficial) SELECT p.Empresa, 154, ''14.b'', 0, ''Otros ingresos financieros'', ''760, 761, 762, 767, 769'', '''', ''41490'' FROM emp_PygAbreviado p WHERE p.Codigo = 150 AND p.Cuentas = ''14.a+14.b'' AND NOT EXISTS (SELECT 1 FROM emp_PygAbreviado q WHERE q.Empresa = p.Empresa AND q.Codigo = 154);' || char(13, 10) ||
  'INSERT INTO emp_PygAbreviado (Empresa, Codigo, Id, Calculo, Descrip, Cuentas, Nota, CodOficial) SELECT p.Empresa, 192, ''19'', 1, ''Otros ingresos y gastos de carácter financiero'', ''19.a+19.b+19.c'', '''', ''42100'' FROM emp_PygAbreviado p WHERE p.Codigo = 200 AND p.Cuentas = ''14+15+16+17+18+19'' AND NOT EXISTS (SELECT 1 FROM emp_PygAbreviado q WHERE q.Empresa = p.Empresa AND q.Codigo = 192);' || char(13, 10) ||
  'INSERT INTO emp_PygAbreviado (Empresa, Codigo, Id, Calculo, Descrip, Cuentas, Nota, CodOficial) SELECT p.Empresa, 194, ''19.a'', 0, ''Incorporación al activo de gastos financieros'', '''', '''', ''42110'' FROM emp_PygAbreviado p WHERE p.Codigo = 192 AND p.Cuentas = ''19.a+19.b+19.c'' AND NOT EXISTS (SELECT 1 FROM emp_PygAbreviado q WHERE q.Empresa = p.Empresa AND q.Codigo = 194);' || char(13, 10) ||
  'INSERT INTO emp_PygAbreviado (Empresa, Codigo, Id, Calculo, Descrip, Cuentas, Nota, CodOficial) SELECT p.Empresa, 196, ''19.b'', 0, ''Ingresos financieros derivados de convenios de acreedores'', '''', '''', ''42120'' FROM emp_PygAbreviado p WHERE p.Codigo = 192 AND p.Cuentas = ''19.a+19.b+19.c'' AND NOT EXISTS (SELECT 1 FROM emp_PygAbreviado q WHERE q.Empresa = p.Empresa AND q.Codigo = 196);' || char(13, 10) ||
  'INSERT INTO emp_PygAbreviado (Empresa, Codigo, Id, Calculo, Descrip, Cuentas, Nota, CodOficial) SELECT p.Empresa, 198, ''19.c'', 0, ''Resto de ingresos y gastos'', '''', '''', ''42130'' FROM emp_PygAbreviado p WHERE p.Codigo = 192 AND p.Cuentas = ''19.a+19.b+19.c'' AND NOT EXISTS (SELECT 1 FROM emp_PygAbreviado q WHERE q.Empresa = p.Empresa AND q.Codigo = 198);');

-- 18: a statement reads an account's lines from one index that holds the
-- columns it shows, instead of a seek into the table for each line.
INSERT INTO Actualizaciones (Version, Sustituir, SQL, MySQL) VALUES (18, '',
'CREATE INDEX IF NOT EXISTS Apuntes_Extracto ON Apuntes (Cuenta, Fecha, Asiento, ID, Diario, Concepto, Tipo, Importe, Punteo,
  FecVencim, FecPago, Color, Etiquetas, Iva, Nota)',
'ALTER TABLE emp_Apuntes ADD KEY IF NOT EXISTS emp_Apuntes_Extracto (Empresa, Cuenta, Fecha, Asiento, ID, Diario, Concepto,
  Tipo, Importe, Punteo, FecVencim, FecPago, Color, Etiquetas, Iva, Nota)');

-- 19: the server's dtoc and ctod (and FechaDePartes, which they use), which
-- servers installed before them lack; a company file has them built in. The
-- routines are the ones the server is installed with.
INSERT INTO Actualizaciones (Version, Sustituir, SQL, MySQL) VALUES (19, '', '',
'DELIMITER //
CREATE OR REPLACE FUNCTION FechaDePartes(pAnio VARCHAR(4), pMes VARCHAR(2), pDia VARCHAR(2)) RETURNS DATE DETERMINISTIC NO SQL
BEGIN
  DECLARE f DATE;
  IF CONCAT(pAnio, pMes, pDia) IS NULL OR CONCAT(pAnio, pMes, pDia) NOT REGEXP ''^[0-9]{8}$'' THEN RETURN NULL; END IF;
  IF pAnio + 0 < 1 OR pMes + 0 NOT BETWEEN 1 AND 12 OR pDia + 0 < 1 THEN RETURN NULL; END IF;
  SET f = MAKEDATE(pAnio + 0, 1) + INTERVAL (pMes - 1) MONTH;
  IF pDia + 0 > DAY(LAST_DAY(f)) THEN RETURN NULL; END IF;
  RETURN f + INTERVAL (pDia - 1) DAY;
END //

CREATE OR REPLACE FUNCTION dtoc(v TEXT) RETURNS VARCHAR(255) DETERMINISTIC NO SQL
BEGIN
  DECLARE f VARCHAR(255) DEFAULT COALESCE(@tallyra_formato_fecha, ''dd-mm-yyyy'');
  DECLARE d DATE DEFAULT NULL;
  DECLARE r VARCHAR(255) DEFAULT '''';
  DECLARE i INT DEFAULT 1;
  DECLARE j, n, x INT;
  DECLARE dias DOUBLE;
  DECLARE c CHAR(1);
  IF v REGEXP ''^-?[0-9]+([.][0-9]*)?$'' THEN
    SET dias = TRUNCATE(v + 0, 0);
    IF dias BETWEEN -693593 AND 2958465 THEN SET d = DATE ''1899-12-30'' + INTERVAL dias DAY; END IF;
  ELSEIF CHAR_LENGTH(v) >= 10 AND SUBSTR(v, 5, 1) = ''-'' AND SUBSTR(v, 8, 1) = ''-'' THEN
    SET d = FechaDePartes(SUBSTR(v, 1, 4), SUBSTR(v, 6, 2), SUBSTR(v, 9, 2));
  END IF;
  WHILE i <= CHAR_LENGTH(f) DO
    SET c = LOWER(SUBSTR(f, i, 1));
    IF c IN (''d'', ''m'', ''y'') THEN
      SET j = i;
      WHILE j <= CHAR_LENGTH(f) AND LOWER(SUBSTR(f, j, 1)) = c DO SET j = j + 1; END WHILE;
      SET n = j - i;
      IF d IS NULL THEN
        SET r = CONCAT(r, REPEAT('' '', n));
      ELSE
        SET x = CASE c WHEN ''d'' THEN DAY(d) WHEN ''m'' THEN MONTH(d) ELSE YEAR(d) END;
        SET r = CONCAT(r, LPAD(MOD(x, CAST(POW(10, LEAST(n, 9)) AS UNSIGNED)), n, ''0''));
      END IF;
      SET i = j;
    ELSE
      SET r = CONCAT(r, SUBSTR(f, i, 1));
      SET i = i + 1;
    END IF;
  END WHILE;
  RETURN r;
END //

CREATE OR REPLACE FUNCTION ctod(v TEXT) RETURNS INT DETERMINISTIC NO SQL
BEGIN
  DECLARE diaPrimero BOOLEAN DEFAULT LOWER(LEFT(COALESCE(@tallyra_formato_fecha, ''dd-mm-yyyy''), 1)) = ''d'';
  DECLARE dia, mes VARCHAR(2);
  DECLARE d DATE DEFAULT NULL;
  IF CHAR_LENGTH(v) > 7 AND ((SUBSTR(v, 5, 1) = ''-'' AND SUBSTR(v, 8, 1) = ''-'') OR
                             (SUBSTR(v, 5, 1) = ''/'' AND SUBSTR(v, 8, 1) = ''/'')) THEN
    IF CHAR_LENGTH(v) >= 10 THEN SET d = FechaDePartes(SUBSTR(v, 1, 4), SUBSTR(v, 6, 2), SUBSTR(v, 9, 2)); END IF;
  ELSEIF CHAR_LENGTH(v) > 5 AND ((SUBSTR(v, 3, 1) = ''-'' AND SUBSTR(v, 6, 1) = ''-'') OR
                                 (SUBSTR(v, 3, 1) = ''/'' AND SUBSTR(v, 6, 1) = ''/'')) THEN
    SET dia = IF(diaPrimero, SUBSTR(v, 1, 2), SUBSTR(v, 4, 2));
    SET mes = IF(diaPrimero, SUBSTR(v, 4, 2), SUBSTR(v, 1, 2));
    IF CHAR_LENGTH(v) >= 9 AND SUBSTR(v, 9, 1) <> '' '' THEN
      IF CHAR_LENGTH(v) >= 10 THEN SET d = FechaDePartes(SUBSTR(v, 7, 4), mes, dia); END IF;
    ELSEIF CHAR_LENGTH(v) >= 8 THEN
      SET d = FechaDePartes(CONCAT(FLOOR(COALESCE(@tallyra_epoca, 1960) / 100), SUBSTR(v, 7, 2)), mes, dia);
    END IF;
  END IF;
  RETURN IF(d IS NULL, -2415019, DATEDIFF(d, DATE ''1899-12-30''));
END //
DELIMITER ;');

-- 20: the tax-return models of companies made before the models said their
-- periods and rules. Where a pre-calculation stands as shipped, the 111, 115
-- and 130 gain their periods and the rules "Validar" checks, and the 303 its
-- periods; the closing tag of the four repeats the header's padded period
-- where it is the former one; the 130 names the earlier quarters without an
-- exported return, and its complementary-return field gets the box (903) its
-- rules read. Generated from the template's own models, which new companies
-- and "Importar de configuración por defecto" take.
INSERT INTO Actualizaciones (Version, Sustituir, SQL, MySQL)
SELECT 20, '', group_concat(lite, ';' || char(13, 10)), group_concat(my, ';' || char(13, 10))
  FROM (
    SELECT 1 AS n, Modelo AS orden,
           'UPDATE Modelos SET PreCalc = PreCalc || ' || quote(substr(PreCalc, corte)) ||
           ' WHERE Modelo = ' || Modelo || ' AND Version = ' || Version ||
           ' AND PreCalc = ' || quote(substr(PreCalc, 1, corte - 1)) AS lite,
           'UPDATE emp_Modelos SET PreCalc = CONCAT(PreCalc, ' || quote(substr(PreCalc, corte)) ||
           ') WHERE Modelo = ' || Modelo || ' AND Version = ' || Version ||
           ' AND PreCalc = ' || quote(substr(PreCalc, 1, corte - 1)) AS my
      FROM (SELECT Modelo, Version, PreCalc,
                   instr(PreCalc, char(13, 10) || char(13, 10) || '// Los periodos del modelo') AS corte
              FROM Modelos WHERE Modelo IN (111, 115, 130, 303))
     WHERE corte > 0
    UNION ALL
    SELECT 2, 0,
           'UPDATE ModelosCampos SET Calculo = replace(Calculo, ''+ MODELO:Periodo +'', ''+ PadR( MODELO:Periodo, 2 ) +'') ' ||
           'WHERE Modelo IN (111, 115, 130, 303) AND Pagina = 0 AND Calculo = ''RETURN "</T'' || Modelo || ' ||
           '''0" + Str( MODELO:Ejercicio, 4 ) + MODELO:Periodo + "0000>"''',
           'UPDATE emp_ModelosCampos SET Calculo = REPLACE(Calculo, ''+ MODELO:Periodo +'', ''+ PadR( MODELO:Periodo, 2 ) +'') ' ||
           'WHERE Modelo IN (111, 115, 130, 303) AND Pagina = 0 AND Calculo = CONCAT(''RETURN "</T'', Modelo, ' ||
           '''0" + Str( MODELO:Ejercicio, 4 ) + MODELO:Periodo + "0000>"'')'
    UNION ALL
    SELECT 3, 0,
           'UPDATE ModelosCampos SET Calculo = ' || quote(Calculo) ||
           ' WHERE Modelo = 130 AND Version = ' || Version || ' AND Casilla = 5 AND Calculo = ' ||
           quote(replace(Calculo, 'AvisoTrimestres()' || char(13, 10), '')),
           'UPDATE emp_ModelosCampos SET Calculo = ' || quote(Calculo) ||
           ' WHERE Modelo = 130 AND Version = ' || Version || ' AND Casilla = 5 AND Calculo = ' ||
           quote(replace(Calculo, 'AvisoTrimestres()' || char(13, 10), ''))
      FROM ModelosCampos WHERE Modelo = 130 AND Casilla = 5
    UNION ALL
    SELECT 4, 0,
           'UPDATE ModelosCampos SET Casilla = 903 WHERE Modelo = 130 AND Version = 2025 AND Pagina = 1 ' ||
           'AND Casilla = 0 AND ImpOffset = 432 AND ImpLong = 1 AND EXISTS (SELECT 1 FROM Modelos m WHERE ' ||
           'm.Modelo = 130 AND m.Version = 2025 AND instr(m.PreCalc, ''MODELO:Casilla( 903 )'') > 0)',
           'UPDATE emp_ModelosCampos c SET c.Casilla = 903 WHERE c.Modelo = 130 AND c.Version = 2025 ' ||
           'AND c.Pagina = 1 AND c.Casilla = 0 AND c.ImpOffset = 432 AND c.ImpLong = 1 AND EXISTS (SELECT 1 ' ||
           'FROM emp_Modelos m WHERE m.Empresa = c.Empresa AND m.Modelo = 130 AND m.Version = 2025 AND ' ||
           'INSTR(m.PreCalc, ''MODELO:Casilla( 903 )'') > 0)'
     ORDER BY 1, 2);

-- 21: the 303 of the companies. Its rectification of deductions ([40] and
-- [41]) takes the credit notes of the agricultural compensations (key 7) too,
-- which fell out of the return; its informative boxes of exempt and non-subject
-- sales ([59], [60], [120] and [123]) keep their credit notes, which no
-- modification box takes; the sales of the general regime at 0, 2 and 5 %
-- reach their boxes ([150] to [155], [165] to [167]), which were never filled;
-- and "Validar" checks the declaration type against the result [71] and the
-- boxes that cannot be negative. The functions and the fields change where
-- they stand as shipped (a box of the 0 % only where its function came in);
-- the rules are appended where the pre-calculation is otherwise the
-- template's, after or before its periods (a company made before version 20,
-- whose 303 that step did not find as it stands now). Generated from the
-- template's own models.
INSERT INTO Actualizaciones (Version, Sustituir, SQL, MySQL)
SELECT 21, '', group_concat(lite, ';' || char(13, 10)), group_concat(my, ';' || char(13, 10))
  FROM (
    SELECT 1 AS n, 0 AS orden,
           'UPDATE Modelos SET PreCalc = replace(PreCalc, ' || quote(antes) || ', ' || quote(ahora) ||
           ') WHERE Modelo = 303 AND instr(PreCalc, ' || quote(antes) || ') > 0' AS lite,
           'UPDATE emp_Modelos SET PreCalc = REPLACE(PreCalc, ' || quote(antes) || ', ' || quote(ahora) ||
           ') WHERE Modelo = 303 AND INSTR(PreCalc, ' || quote(antes) || ') > 0' AS my
      FROM (SELECT 'FUNCTION Rectificadas( nElem )' || char(13, 10) || '   LOCAL nTotal := 0, nClave' ||
                   char(13, 10) || '   FOR nClave := 0 TO 6' || char(13, 10) AS antes,
                   'FUNCTION Rectificadas( nElem )' || char(13, 10) || '   LOCAL nTotal := 0, nClave' ||
                   char(13, 10) || '   FOR nClave := 0 TO 7' || char(13, 10) AS ahora)
    UNION ALL
    SELECT 1, 1,
           'UPDATE Modelos SET PreCalc = replace(PreCalc, ' || quote(neto || sigue) || ', ' ||
           quote(neto || bloque || sigue) || ') WHERE Modelo = 303 AND instr(PreCalc, ' || quote(neto || sigue) ||
           ') > 0',
           'UPDATE emp_Modelos SET PreCalc = REPLACE(PreCalc, ' || quote(neto || sigue) || ', ' ||
           quote(neto || bloque || sigue) || ') WHERE Modelo = 303 AND INSTR(PreCalc, ' || quote(neto || sigue) ||
           ') > 0'
      FROM (SELECT DISTINCT neto, sigue, substr(PreCalc, instr(PreCalc, inicio),
                                                instr(PreCalc, sigue) - instr(PreCalc, inicio)) AS bloque
              FROM Modelos
              CROSS JOIN (SELECT 'RETURN aTodo[ nElem ] - aAbono[ nElem ]' || char(13, 10, 13, 10) AS neto,
                                 '// Base (nElem 1) o cuota (nElem 2) de las ventas' AS inicio,
                                 '// Modificación de bases (nElem 1)' AS sigue)
             WHERE Modelo = 303 AND instr(PreCalc, neto || inicio) > 0)
    UNION ALL
    SELECT 2, Version * 10 + marca,
           'UPDATE Modelos SET PreCalc = PreCalc || ' || quote(substr(PreCalc, corte)) ||
           ' WHERE Modelo = 303 AND Version = ' || Version || ' AND PreCalc = ' || quote(substr(PreCalc, 1, corte - 1)),
           'UPDATE emp_Modelos SET PreCalc = CONCAT(PreCalc, ' || quote(substr(PreCalc, corte)) ||
           ') WHERE Modelo = 303 AND Version = ' || Version || ' AND PreCalc = ' || quote(substr(PreCalc, 1, corte - 1))
      FROM (SELECT Version, PreCalc, m.marca,
                   instr(PreCalc, char(13, 10) || char(13, 10) || m.texto) AS corte
              FROM Modelos
              CROSS JOIN (SELECT 1 AS marca, '// Los periodos del modelo' AS texto
                          UNION ALL SELECT 2, '// Reglas de validación') m
             WHERE Modelo = 303)
     WHERE corte > 0
    UNION ALL
    SELECT 3, c.Version * 1000 + c.Casilla,
           'UPDATE ModelosCampos SET Calculo = ' || quote(c.Calculo) || ' WHERE Modelo = 303 AND Version = ' ||
           c.Version || ' AND Casilla = ' || c.Casilla || ' AND Calculo = ' ||
           quote('RETURN Neto( "R", 0, ' || k.clave || ', .F., 1 )'),
           'UPDATE emp_ModelosCampos SET Calculo = ' || quote(c.Calculo) || ' WHERE Modelo = 303 AND Version = ' ||
           c.Version || ' AND Casilla = ' || c.Casilla || ' AND Calculo = ' ||
           quote('RETURN Neto( "R", 0, ' || k.clave || ', .F., 1 )')
      FROM ModelosCampos c
      JOIN (SELECT 59 AS casilla, 1 AS clave UNION ALL SELECT 60, 2 UNION ALL SELECT 120, 3
            UNION ALL SELECT 123, 5) k ON k.casilla = c.Casilla
     WHERE c.Modelo = 303
    UNION ALL
    SELECT 4, c.Version * 1000 + c.Casilla,
           'UPDATE ModelosCampos SET Calculo = ' || quote(c.Calculo) || ', CalcOrden = ' || c.CalcOrden ||
           CASE WHEN c.Visible THEN ', Visible = 1' ELSE '' END || ' WHERE Modelo = 303 AND Version = ' ||
           c.Version || ' AND Casilla = ' || c.Casilla ||
           ' AND ifnull(Calculo, '''') = '''' AND ifnull(ValorFijo, '''') = ''''' ||
           CASE WHEN instr(c.Calculo, 'TipoCero(') > 0
                THEN ' AND EXISTS (SELECT 1 FROM Modelos m WHERE m.Modelo = 303 AND m.Version = ' ||
                     'ModelosCampos.Version AND instr(m.PreCalc, ''FUNCTION TipoCero('') > 0)'
                ELSE '' END,
           'UPDATE emp_ModelosCampos c SET c.Calculo = ' || quote(c.Calculo) || ', c.CalcOrden = ' || c.CalcOrden ||
           CASE WHEN c.Visible THEN ', c.Visible = 1' ELSE '' END || ' WHERE c.Modelo = 303 AND c.Version = ' ||
           c.Version || ' AND c.Casilla = ' || c.Casilla ||
           ' AND IFNULL(c.Calculo, '''') = '''' AND IFNULL(c.ValorFijo, '''') = ''''' ||
           CASE WHEN instr(c.Calculo, 'TipoCero(') > 0
                THEN ' AND EXISTS (SELECT 1 FROM emp_Modelos m WHERE m.Empresa = c.Empresa AND m.Modelo = 303 ' ||
                     'AND m.Version = c.Version AND INSTR(m.PreCalc, ''FUNCTION TipoCero('') > 0)'
                ELSE '' END
      FROM ModelosCampos c
     WHERE c.Modelo = 303 AND c.Casilla IN (150, 152, 153, 154, 155, 165, 166, 167)
     ORDER BY 1, 2);

-- 22: a journal must be in the company's catalogue for an entry or invoice to
-- be saved in it. Earlier pages offered journals 1 to 9 without them being in
-- the catalogue, so every journal that lines or the company's settings name
-- and the catalogue lacks is added (the system journals with their own names
-- and mark, any other as "Diario " and its code); nothing that was saved
-- before is refused after the upgrade.
INSERT INTO Actualizaciones (Version, Sustituir, SQL, MySQL) VALUES (22, '',
'INSERT INTO Diarios (Codigo, Nombre, Sistema)
SELECT c, CASE c WHEN ''A'' THEN ''Apertura'' WHEN ''C'' THEN ''Cierre'' WHEN ''M'' THEN ''Amortizaciones''
                 WHEN ''R'' THEN ''Regularización'' ELSE ''Diario '' || c END,
       c IN (''A'', ''C'', ''M'', ''R'')
  FROM (SELECT trim(d) AS c FROM (SELECT DISTINCT Diario AS d FROM Apuntes)
        UNION SELECT trim(DiarioFacEmi) FROM Config UNION SELECT trim(DiarioFacRec) FROM Config
        UNION SELECT trim(DiarioEfeComCob) FROM Config UNION SELECT trim(DiarioEfeComPag) FROM Config)
 WHERE length(c) = 1 AND c NOT IN (SELECT Codigo FROM Diarios)',
'INSERT INTO emp_Diarios (Empresa, Codigo, Nombre, Sistema)
SELECT j.Empresa, j.c, CASE j.c WHEN ''A'' THEN ''Apertura'' WHEN ''C'' THEN ''Cierre''
                                WHEN ''M'' THEN ''Amortizaciones'' WHEN ''R'' THEN ''Regularización''
                                ELSE CONCAT(''Diario '', j.c) END,
       j.c IN (''A'', ''C'', ''M'', ''R'')
  FROM (SELECT DISTINCT Empresa, TRIM(Diario) AS c FROM emp_Apuntes
        UNION SELECT Empresa, TRIM(DiarioFacEmi) FROM emp_Config UNION SELECT Empresa, TRIM(DiarioFacRec) FROM emp_Config
        UNION SELECT Empresa, TRIM(DiarioEfeComCob) FROM emp_Config
        UNION SELECT Empresa, TRIM(DiarioEfeComPag) FROM emp_Config) j
 WHERE CHAR_LENGTH(j.c) = 1
   AND NOT EXISTS (SELECT 1 FROM emp_Diarios d WHERE d.Empresa = j.Empresa AND d.Codigo = j.c)');

-- 23: the 303 of the companies. Its cash-basis boxes, [62] and [63] of the
-- sales and [74] and [75] of the purchases, were never filled: they take the
-- cash-basis invoices dated in the period, as the general rule would have
-- accrued them, calculated and no longer typed, where the box stands as
-- shipped (no calculation and no fixed value). Generated from the template's
-- own models.
INSERT INTO Actualizaciones (Version, Sustituir, SQL, MySQL)
SELECT 23, '', group_concat(lite, ';' || char(13, 10)), group_concat(my, ';' || char(13, 10))
  FROM (
    SELECT c.Version * 1000 + c.Casilla AS orden,
           'UPDATE ModelosCampos SET Calculo = ' || quote(c.Calculo) || ', CalcOrden = ' || c.CalcOrden ||
           ', Editable = ' || CASE WHEN c.Editable THEN 1 ELSE 0 END || ' WHERE Modelo = 303 AND Version = ' ||
           c.Version || ' AND Casilla = ' || c.Casilla ||
           ' AND ifnull(Calculo, '''') = '''' AND ifnull(ValorFijo, '''') = ''''' AS lite,
           'UPDATE emp_ModelosCampos SET Calculo = ' || quote(c.Calculo) || ', CalcOrden = ' || c.CalcOrden ||
           ', Editable = ' || CASE WHEN c.Editable THEN 1 ELSE 0 END || ' WHERE Modelo = 303 AND Version = ' ||
           c.Version || ' AND Casilla = ' || c.Casilla ||
           ' AND IFNULL(Calculo, '''') = '''' AND IFNULL(ValorFijo, '''') = ''''' AS my
      FROM ModelosCampos c
     WHERE c.Modelo = 303 AND c.Casilla IN (62, 63, 74, 75)
     ORDER BY 1);

-- 24: the rules of the books on bills, remittances and settlements (the
-- file's Regla_ triggers come from the template with every upgrade; here
-- the indexes they look up). The server's triggers, and the function its
-- services refuse a write with, are those of server/reglas.sql.
INSERT INTO Actualizaciones (Version, Sustituir, SQL, MySQL) VALUES (24, '',
'CREATE INDEX IF NOT EXISTS Efectos_AsientoGen ON Efectos (AsientoGen);
CREATE INDEX IF NOT EXISTS Remesas_AsiEnviada ON Remesas (AsiEnviada);
CREATE INDEX IF NOT EXISTS Remesas_AsiCobrada ON Remesas (AsiCobrada);
CREATE INDEX IF NOT EXISTS Remesas_AsiVencida ON Remesas (AsiVencida)',
'ALTER TABLE emp_Efectos ADD INDEX IF NOT EXISTS emp_Efectos_AsientoGen (Empresa, AsientoGen);
ALTER TABLE emp_Remesas ADD INDEX IF NOT EXISTS emp_Remesas_AsiEnviada (Empresa, AsiEnviada);
ALTER TABLE emp_Remesas ADD INDEX IF NOT EXISTS emp_Remesas_AsiCobrada (Empresa, AsiCobrada);
ALTER TABLE emp_Remesas ADD INDEX IF NOT EXISTS emp_Remesas_AsiVencida (Empresa, AsiVencida);
DELIMITER //

-- A write the data services refuse inside their transaction, for a rule no
-- trigger can tell, is refused the same way.
DROP FUNCTION IF EXISTS rechaza //
CREATE FUNCTION rechaza(pTexto VARCHAR(500)) RETURNS INT DETERMINISTIC NO SQL
BEGIN
  SIGNAL SQLSTATE ''45000'' SET MESSAGE_TEXT = pTexto, MYSQL_ERRNO = 30100;
  RETURN 0;
END //

-- Bills, remittances and settlements: the entry a bill''s change of state
-- made goes only with that change (the undo takes its history row first);
-- the entry of a remittance''s step stays with it; the line of a bill with a
-- history in the portfolio goes only once its states are undone.
DROP TRIGGER IF EXISTS Regla_Apuntes_Borrado //
CREATE TRIGGER Regla_Apuntes_Borrado BEFORE DELETE ON emp_Apuntes FOR EACH ROW
BEGIN
  DECLARE m VARCHAR(500);
  IF @tallyra_sin_saldos IS NULL THEN
    SET m = (SELECT CONCAT(''No se puede suprimir el asiento '', OLD.Asiento, '': lo generó el paso al estado '''''',
                           IF(e.Tipo = 2 AND e.NewEstadoID = 4, ''Gestión de pago'', COALESCE(n.Nombre, e.NewEstadoID)),
                           '''''' del efecto de la cuenta '', COALESCE(b.Cuenta, ''''), '' del asiento '', e.Asiento,
                           '', que está en estado '''''',
                           IF(e.Tipo = 2 AND b.EstadoID = 4, ''Gestión de pago'', COALESCE(s.Nombre, b.EstadoID, '''')),
                           ''''''. '',
                           IF(e.EfectoID = (SELECT MAX(u.EfectoID) FROM emp_Efectos u
                                             WHERE u.Empresa = e.Empresa AND u.ApunteID = e.ApunteID),
                              ''Anule antes ese estado del efecto en Cartera.'',
                              ''Anule antes en Cartera los estados del efecto hasta ese.''))
               FROM emp_Efectos e LEFT JOIN emp_Apuntes b ON b.Empresa = e.Empresa AND b.ID = e.ApunteID
               LEFT JOIN EstadoEfectos n ON n.EstadoEfectoID = e.NewEstadoID
               LEFT JOIN EstadoEfectos s ON s.EstadoEfectoID = b.EstadoID
              WHERE e.Empresa = OLD.Empresa AND e.AsientoGen = OLD.Asiento
              ORDER BY e.EfectoID DESC LIMIT 1);
    IF m IS NULL THEN
      SET m = (SELECT CONCAT(''No se puede suprimir el asiento '', OLD.Asiento, '': lo generó '',
                             CASE WHEN r.AsiVencida = OLD.Asiento THEN ''el vencimiento''
                                  WHEN r.AsiCobrada = OLD.Asiento THEN IF(r.Operacion < 3, ''el cobro'', ''el pago'')
                                  ELSE ''el envío'' END,
                             '' de la remesa '', r.RemesaID, '', que está en estado '''''',
                             CASE WHEN r.FecVencida IS NOT NULL THEN ''Vencida''
                                  WHEN r.FecCobrada IS NOT NULL THEN IF(r.Operacion < 3, ''Cobrada'', ''Pagada'')
                                  WHEN r.FecEnviada IS NOT NULL THEN ''Enviada'' ELSE ''Creada'' END,
                             ''''''. Los pasos de una remesa no se anulan: el asiento se queda con ella.'')
                 FROM emp_Remesas r
                WHERE r.Empresa = OLD.Empresa
                  AND (r.AsiCobrada = OLD.Asiento OR r.AsiVencida = OLD.Asiento OR r.AsiEnviada = OLD.Asiento)
                LIMIT 1);
    END IF;
    IF m IS NULL AND OLD.FPagoID IS NOT NULL THEN
      SET m = (SELECT CONCAT(''No se puede suprimir el asiento '', OLD.Asiento, '': su efecto de la cuenta '', OLD.Cuenta,
                             IF(r.RemesaID IS NOT NULL, CONCAT('' pertenece a la remesa '', r.RemesaID, '', ya enviada.''),
                                CONCAT('' pasó después al estado '''''',
                                       IF(e.Tipo = 2 AND e.NewEstadoID = 4, ''Gestión de pago'',
                                          COALESCE(n.Nombre, e.NewEstadoID)), '''''''',
                                       IF(e.AsientoGen IS NULL, '''', CONCAT('' con el asiento '', e.AsientoGen)),
                                       ''. Anule antes en Cartera los estados del efecto.'')))
                 FROM emp_Efectos e LEFT JOIN EstadoEfectos n ON n.EstadoEfectoID = e.NewEstadoID
                 LEFT JOIN emp_Remesas r ON r.Empresa = OLD.Empresa AND r.RemesaID = OLD.RemesaID
                                        AND r.FecEnviada IS NOT NULL
                WHERE e.Empresa = OLD.Empresa AND e.ApunteID = OLD.ID
                ORDER BY e.EfectoID DESC LIMIT 1);
    END IF;
    IF m IS NOT NULL THEN
      SIGNAL SQLSTATE ''45000'' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
    END IF;
  END IF;
END //

-- A line an entry settled keeps that settlement while the entry stands.
DROP TRIGGER IF EXISTS Regla_Apuntes_Saldado //
CREATE TRIGGER Regla_Apuntes_Saldado BEFORE UPDATE ON emp_Apuntes FOR EACH ROW
BEGIN
  DECLARE m VARCHAR(500);
  IF @tallyra_sin_saldos IS NULL AND OLD.PunteoAsiento IS NOT NULL AND OLD.PunteoAsiento <> OLD.Asiento
     AND (NEW.Punteo = 0 OR NOT (NEW.PunteoAsiento <=> OLD.PunteoAsiento))
     AND EXISTS (SELECT 1 FROM emp_Apuntes s WHERE s.Empresa = OLD.Empresa AND s.Asiento = OLD.PunteoAsiento) THEN
    SET m = CONCAT(''El apunte de la cuenta '', OLD.Cuenta, '' del asiento '', OLD.Asiento,
                   '' ya está saldado por el asiento '', OLD.PunteoAsiento,
                   IF(NEW.Punteo <> 0 AND NEW.PunteoAsiento IS NOT NULL, '': no se puede saldar otra vez.'',
                      '': no se puede desmarcar mientras ese asiento exista.''),
                   '' Suprima antes el asiento '', OLD.PunteoAsiento, ''.'');
    SIGNAL SQLSTATE ''45000'' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
  END IF;
END //

-- An invoice leaves the cash-basis scheme once its payments are deleted.
DROP TRIGGER IF EXISTS Regla_Facturas_CriterioCaja //
CREATE TRIGGER Regla_Facturas_CriterioCaja BEFORE UPDATE ON emp_Facturas FOR EACH ROW
BEGIN
  DECLARE m VARCHAR(500);
  IF @tallyra_sin_saldos IS NULL AND OLD.CriterioCaja <> 0 AND NEW.CriterioCaja = 0
     AND EXISTS (SELECT 1 FROM emp_CriterioCaja c WHERE c.Empresa = OLD.Empresa AND c.AsientoFac = OLD.Asiento) THEN
    SET m = CONCAT(''La factura '', TRIM(COALESCE(OLD.NumDoc, '''')), '' del asiento '', OLD.Asiento,
                   '' incorpora pagos por criterio de caja, que deberán borrarse antes de quitarle el criterio de caja.'');
    SIGNAL SQLSTATE ''45000'' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
  END IF;
END //

DELIMITER ;
');

-- 25: the close keeps a fingerprint of the year's journal lines in its
-- Cierres row, so that the data verification can name the entries of a
-- closed year that changed after it (a close made before has none; its
-- closing entry is checked instead). A year is closed while its Cierres row
-- stands: each close made before those rows were kept (a closing entry on
-- 31 December of a year before the open one) gets its row, with the closing
-- and opening entries found. The rules of closed years and of posted
-- amortization rows come to company files with the template's triggers
-- (reglas.sql); the server gets them here (server/reglas.sql).
INSERT INTO Actualizaciones (Version, Sustituir, SQL, MySQL) VALUES (25, '',
'ALTER TABLE Cierres ADD COLUMN Huella TEXT;
INSERT INTO Cierres (Periodo, AsientoCierre, AsientoApertura)
SELECT y, (SELECT MIN(Asiento) FROM Apuntes WHERE Diario = ''C'' AND Fecha = y || ''-12-31''),
       IFNULL((SELECT MIN(Asiento) FROM Apuntes WHERE Diario = ''A'' AND Fecha = (y + 1) || ''-01-01''), 0)
  FROM (SELECT DISTINCT CAST(substr(Fecha, 1, 4) AS INTEGER) AS y FROM Apuntes
         WHERE Diario = ''C'' AND substr(Fecha, 6, 5) = ''12-31'')
 WHERE y < (SELECT Periodo FROM Config LIMIT 1) AND y NOT IN (SELECT Periodo FROM Cierres)',
'ALTER TABLE emp_Cierres ADD COLUMN IF NOT EXISTS Huella MEDIUMTEXT AFTER AsientoApertura;
CREATE OR REPLACE VIEW Cierres AS SELECT Periodo, AsientoCierre, AsientoApertura, Huella FROM emp_Cierres WHERE Empresa = EmpresaActiva();
INSERT INTO emp_Cierres (Empresa, Periodo, AsientoCierre, AsientoApertura)
SELECT c.Empresa, YEAR(c.Fecha), MIN(c.Asiento),
       COALESCE((SELECT MIN(a.Asiento) FROM emp_Apuntes a WHERE a.Empresa = c.Empresa AND a.Diario = ''A'' AND
                 a.Fecha = MAKEDATE(YEAR(c.Fecha) + 1, 1)), 0)
  FROM emp_Apuntes c JOIN emp_Config g ON g.Empresa = c.Empresa
 WHERE c.Diario = ''C'' AND MONTH(c.Fecha) = 12 AND DAYOFMONTH(c.Fecha) = 31 AND YEAR(c.Fecha) < g.Periodo
   AND NOT EXISTS (SELECT 1 FROM emp_Cierres x WHERE x.Empresa = c.Empresa AND x.Periodo = YEAR(c.Fecha))
 GROUP BY c.Empresa, YEAR(c.Fecha);
DELIMITER //

-- Closed years, amortization rows --------------------------------------------
--
-- As in a company file (reglas.sql): a closed year is one before the
-- company''s open one (Periodo of its configuration row, read as the write
-- happens) whose close stands (its Cierres row); its journal lines, invoices,
-- cash-basis payments, withholdings and bill operations stay as its close
-- left them, and a posted amortization row goes or changes only with its
-- entry. Whole companies moved by the company routines (@tallyra_sin_saldos
-- set) are not single writes and pass.

-- The open year of a company (NULL without its configuration row).
CREATE OR REPLACE FUNCTION ReglaPeriodo(pEmpresa INT) RETURNS INT READS SQL DATA
RETURN (SELECT Periodo FROM emp_Config WHERE Empresa = COALESCE(pEmpresa, EmpresaActiva()) LIMIT 1) //

-- The year of pFecha when it is a closed year of the company; NULL otherwise.
CREATE OR REPLACE FUNCTION ReglaCerrado(pEmpresa INT, pFecha DATE) RETURNS INT READS SQL DATA
BEGIN
  DECLARE e INT DEFAULT COALESCE(pEmpresa, EmpresaActiva());
  DECLARE p INT DEFAULT ReglaPeriodo(e);
  IF @tallyra_sin_saldos IS NOT NULL OR pFecha IS NULL OR p IS NULL OR YEAR(pFecha) >= p THEN RETURN NULL; END IF;
  IF EXISTS (SELECT 1 FROM emp_Cierres WHERE Empresa = e AND Periodo = YEAR(pFecha)) THEN RETURN YEAR(pFecha); END IF;
  RETURN NULL;
END //

-- Refuses a write in the closed year pAnio of a company open on pPeriodo:
-- the sentence names what, and what to undo first.
CREATE OR REPLACE PROCEDURE ReglaEjercicioCerrado(IN pAnio INT, IN pPeriodo INT, IN pQue VARCHAR(400))
BEGIN
  DECLARE m VARCHAR(512) DEFAULT CONCAT(''El ejercicio '', pAnio, '' está cerrado (el activo es el '', pPeriodo, ''): '',
    pQue, ''. Para cambiar ese ejercicio anule antes su cierre'',
    IF(pAnio < pPeriodo - 1, '' y los de los ejercicios que le siguen'', ''''), ''.'');
  SIGNAL SQLSTATE ''45000'' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
END //

CREATE OR REPLACE TRIGGER Regla_Apuntes_EjercicioCerrado_Alta BEFORE INSERT ON emp_Apuntes FOR EACH ROW
BEGIN
  DECLARE y INT DEFAULT ReglaCerrado(NEW.Empresa, NEW.Fecha);
  IF y IS NOT NULL THEN
    CALL ReglaEjercicioCerrado(y, ReglaPeriodo(NEW.Empresa),
      CONCAT(''el asiento '', NEW.Asiento, '' no puede llevar apuntes con fecha '', DATE_FORMAT(NEW.Fecha, ''%d-%m-%Y'')));
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_Apuntes_EjercicioCerrado_Baja BEFORE DELETE ON emp_Apuntes FOR EACH ROW
BEGIN
  DECLARE y INT DEFAULT ReglaCerrado(OLD.Empresa, OLD.Fecha);
  IF y IS NOT NULL THEN
    CALL ReglaEjercicioCerrado(y, ReglaPeriodo(OLD.Empresa),
      CONCAT(''el asiento '', OLD.Asiento, '', con fecha '', DATE_FORMAT(OLD.Fecha, ''%d-%m-%Y''), '', no se puede suprimir, cambiar ni llevar a otra fecha''));
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_Apuntes_EjercicioCerrado_Cambio BEFORE UPDATE ON emp_Apuntes FOR EACH ROW
BEGIN
  DECLARE y INT;
  IF NOT (NEW.Asiento <=> OLD.Asiento AND NEW.Diario <=> OLD.Diario AND NEW.Fecha <=> OLD.Fecha AND
      NEW.Cuenta <=> OLD.Cuenta AND NEW.Concepto <=> OLD.Concepto AND NEW.Tipo <=> OLD.Tipo AND
      NEW.Importe <=> OLD.Importe) THEN
    SET y = COALESCE(ReglaCerrado(OLD.Empresa, OLD.Fecha), ReglaCerrado(OLD.Empresa, NEW.Fecha));
    IF y IS NOT NULL THEN
      CALL ReglaEjercicioCerrado(y, ReglaPeriodo(OLD.Empresa),
        CONCAT(''el asiento '', OLD.Asiento, '' no se puede cambiar en él ni llevar a él ni fuera de él''));
    END IF;
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_Facturas_EjercicioCerrado_Alta BEFORE INSERT ON emp_Facturas FOR EACH ROW
BEGIN
  DECLARE y INT DEFAULT ReglaCerrado(NEW.Empresa, NEW.Fecha);
  IF y IS NOT NULL THEN
    CALL ReglaEjercicioCerrado(y, ReglaPeriodo(NEW.Empresa),
      CONCAT(''no se puede registrar en él la factura '', TRIM(COALESCE(NEW.NumDoc, '''')), '' con fecha '', DATE_FORMAT(NEW.Fecha, ''%d-%m-%Y'')));
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_Facturas_EjercicioCerrado_Baja BEFORE DELETE ON emp_Facturas FOR EACH ROW
BEGIN
  DECLARE y INT DEFAULT ReglaCerrado(OLD.Empresa, OLD.Fecha);
  IF y IS NOT NULL THEN
    CALL ReglaEjercicioCerrado(y, ReglaPeriodo(OLD.Empresa),
      CONCAT(''la factura '', TRIM(COALESCE(OLD.NumDoc, '''')), '' (asiento '', OLD.Asiento, '') no se puede suprimir, cambiar ni llevar a otra fecha''));
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_Facturas_EjercicioCerrado_Cambio BEFORE UPDATE ON emp_Facturas FOR EACH ROW
BEGIN
  DECLARE y INT;
  IF NOT (NEW.Asiento <=> OLD.Asiento AND NEW.Tipo <=> OLD.Tipo AND NEW.Fecha <=> OLD.Fecha AND
      NEW.FechaOP <=> OLD.FechaOP AND NEW.NumDoc <=> OLD.NumDoc AND
      NEW.AbonaDoc <=> OLD.AbonaDoc AND NEW.Sujeto <=> OLD.Sujeto AND
      NEW.CtaSujeto <=> OLD.CtaSujeto AND NEW.Concepto <=> OLD.Concepto AND
      NEW.CodIva1 <=> OLD.CodIva1 AND NEW.Base1 <=> OLD.Base1 AND NEW.Iva1 <=> OLD.Iva1 AND
      NEW.Rec1 <=> OLD.Rec1 AND NEW.CodIva2 <=> OLD.CodIva2 AND NEW.Base2 <=> OLD.Base2 AND
      NEW.Iva2 <=> OLD.Iva2 AND NEW.Rec2 <=> OLD.Rec2 AND NEW.CodIva3 <=> OLD.CodIva3 AND
      NEW.Base3 <=> OLD.Base3 AND NEW.Iva3 <=> OLD.Iva3 AND NEW.Rec3 <=> OLD.Rec3 AND
      NEW.TrasCta1 <=> OLD.TrasCta1 AND NEW.TrasCta2 <=> OLD.TrasCta2 AND
      NEW.TrasCta3 <=> OLD.TrasCta3 AND NEW.TrasImp1 <=> OLD.TrasImp1 AND
      NEW.TrasImp2 <=> OLD.TrasImp2 AND NEW.TrasImp3 <=> OLD.TrasImp3 AND
      NEW.FPagoID <=> OLD.FPagoID AND NEW.Contado <=> OLD.Contado AND NEW.Vto1 <=> OLD.Vto1 AND
      NEW.Vto2 <=> OLD.Vto2 AND NEW.Vto3 <=> OLD.Vto3 AND NEW.Pago1 <=> OLD.Pago1 AND
      NEW.Pago2 <=> OLD.Pago2 AND NEW.Pago3 <=> OLD.Pago3 AND NEW.PagoDirect <=> OLD.PagoDirect AND
      NEW.CtaDirect <=> OLD.CtaDirect AND NEW.TiqIni <=> OLD.TiqIni AND
      NEW.TiqFin <=> OLD.TiqFin AND NEW.ClaveOp <=> OLD.ClaveOp AND
      NEW.CriterioCaja <=> OLD.CriterioCaja) THEN
    SET y = COALESCE(ReglaCerrado(OLD.Empresa, OLD.Fecha), ReglaCerrado(OLD.Empresa, NEW.Fecha));
    IF y IS NOT NULL THEN
      CALL ReglaEjercicioCerrado(y, ReglaPeriodo(OLD.Empresa),
        CONCAT(''la factura '', TRIM(COALESCE(OLD.NumDoc, '''')), '' (asiento '', OLD.Asiento, '') no se puede cambiar en él ni llevar a él ni fuera de él''));
    END IF;
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_CriterioCaja_EjercicioCerrado_Alta BEFORE INSERT ON emp_CriterioCaja FOR EACH ROW
BEGIN
  DECLARE y INT DEFAULT ReglaCerrado(NEW.Empresa, NEW.FecPago);
  IF y IS NOT NULL THEN
    CALL ReglaEjercicioCerrado(y, ReglaPeriodo(NEW.Empresa),
      CONCAT(''no se puede registrar en él un pago por criterio de caja de la factura del asiento '', NEW.AsientoFac, '' con fecha '', DATE_FORMAT(NEW.FecPago, ''%d-%m-%Y'')));
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_CriterioCaja_EjercicioCerrado_Baja BEFORE DELETE ON emp_CriterioCaja FOR EACH ROW
BEGIN
  DECLARE y INT DEFAULT ReglaCerrado(OLD.Empresa, OLD.FecPago);
  IF y IS NOT NULL THEN
    CALL ReglaEjercicioCerrado(y, ReglaPeriodo(OLD.Empresa),
      CONCAT(''el pago por criterio de caja de '', DATE_FORMAT(OLD.FecPago, ''%d-%m-%Y''), '' de la factura del asiento '', OLD.AsientoFac, '' no se puede suprimir, cambiar ni llevar a otra fecha''));
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_CriterioCaja_EjercicioCerrado_Cambio BEFORE UPDATE ON emp_CriterioCaja FOR EACH ROW
BEGIN
  DECLARE y INT;
  IF NOT (NEW.AsientoFac <=> OLD.AsientoFac AND NEW.AsientoPag <=> OLD.AsientoPag AND
      NEW.FecPago <=> OLD.FecPago AND NEW.BasePago <=> OLD.BasePago AND
      NEW.IvaPago <=> OLD.IvaPago AND NEW.CodIvaID <=> OLD.CodIvaID AND
      NEW.FPagoID <=> OLD.FPagoID AND NEW.CuentaBancaria <=> OLD.CuentaBancaria AND
      NEW.ChequeBancario <=> OLD.ChequeBancario AND NEW.RecPago <=> OLD.RecPago) THEN
    SET y = COALESCE(ReglaCerrado(OLD.Empresa, OLD.FecPago), ReglaCerrado(OLD.Empresa, NEW.FecPago));
    IF y IS NOT NULL THEN
      CALL ReglaEjercicioCerrado(y, ReglaPeriodo(OLD.Empresa),
        CONCAT(''un pago por criterio de caja de la factura del asiento '', OLD.AsientoFac, '' no se puede cambiar en él ni llevar a él ni fuera de él''));
    END IF;
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_Retenciones_EjercicioCerrado_Alta BEFORE INSERT ON emp_Retenciones FOR EACH ROW
BEGIN
  DECLARE y INT DEFAULT ReglaCerrado(NEW.Empresa, NEW.Fecha);
  IF y IS NOT NULL THEN
    CALL ReglaEjercicioCerrado(y, ReglaPeriodo(NEW.Empresa),
      CONCAT(''no se puede registrar en él la retención del asiento '', NEW.Asiento, '' con fecha '', DATE_FORMAT(NEW.Fecha, ''%d-%m-%Y'')));
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_Retenciones_EjercicioCerrado_Baja BEFORE DELETE ON emp_Retenciones FOR EACH ROW
BEGIN
  DECLARE y INT DEFAULT ReglaCerrado(OLD.Empresa, OLD.Fecha);
  IF y IS NOT NULL THEN
    CALL ReglaEjercicioCerrado(y, ReglaPeriodo(OLD.Empresa),
      CONCAT(''la retención del asiento '', OLD.Asiento, '', con fecha '', DATE_FORMAT(OLD.Fecha, ''%d-%m-%Y''), '', no se puede suprimir, cambiar ni llevar a otra fecha''));
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_Retenciones_EjercicioCerrado_Cambio BEFORE UPDATE ON emp_Retenciones FOR EACH ROW
BEGIN
  DECLARE y INT;
  IF NOT (NEW.Asiento <=> OLD.Asiento AND NEW.Tipo <=> OLD.Tipo AND NEW.Fecha <=> OLD.Fecha AND
      NEW.Sujeto <=> OLD.Sujeto AND NEW.BaseIrpf <=> OLD.BaseIrpf AND
      NEW.PorIrpf <=> OLD.PorIrpf AND NEW.CuotaIrpf <=> OLD.CuotaIrpf) THEN
    SET y = COALESCE(ReglaCerrado(OLD.Empresa, OLD.Fecha), ReglaCerrado(OLD.Empresa, NEW.Fecha));
    IF y IS NOT NULL THEN
      CALL ReglaEjercicioCerrado(y, ReglaPeriodo(OLD.Empresa),
        CONCAT(''la retención del asiento '', OLD.Asiento, '' no se puede cambiar en él ni llevar a él ni fuera de él''));
    END IF;
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_Efectos_EjercicioCerrado_Alta BEFORE INSERT ON emp_Efectos FOR EACH ROW
BEGIN
  DECLARE y INT DEFAULT ReglaCerrado(NEW.Empresa, NEW.FechaOp);
  IF y IS NOT NULL THEN
    CALL ReglaEjercicioCerrado(y, ReglaPeriodo(NEW.Empresa),
      CONCAT(''el efecto del asiento '', NEW.Asiento, '' no puede cambiar de estado con fecha '', DATE_FORMAT(NEW.FechaOp, ''%d-%m-%Y'')));
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_Efectos_EjercicioCerrado_Baja BEFORE DELETE ON emp_Efectos FOR EACH ROW
BEGIN
  DECLARE y INT DEFAULT ReglaCerrado(OLD.Empresa, OLD.FechaOp);
  IF y IS NOT NULL THEN
    CALL ReglaEjercicioCerrado(y, ReglaPeriodo(OLD.Empresa),
      CONCAT(''el cambio de estado del efecto del asiento '', OLD.Asiento, '' del '', DATE_FORMAT(OLD.FechaOp, ''%d-%m-%Y''), '' no se puede anular ni cambiar''));
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_Efectos_EjercicioCerrado_Cambio BEFORE UPDATE ON emp_Efectos FOR EACH ROW
BEGIN
  DECLARE y INT;
  IF NOT (NEW.ApunteID <=> OLD.ApunteID AND NEW.Asiento <=> OLD.Asiento AND
      NEW.Tipo <=> OLD.Tipo AND NEW.NewEstadoID <=> OLD.NewEstadoID AND
      NEW.OldEstadoID <=> OLD.OldEstadoID AND NEW.FechaOp <=> OLD.FechaOp AND
      NEW.AsientoGen <=> OLD.AsientoGen) THEN
    SET y = COALESCE(ReglaCerrado(OLD.Empresa, OLD.FechaOp), ReglaCerrado(OLD.Empresa, NEW.FechaOp));
    IF y IS NOT NULL THEN
      CALL ReglaEjercicioCerrado(y, ReglaPeriodo(OLD.Empresa),
        CONCAT(''el cambio de estado del efecto del asiento '', OLD.Asiento, '' no se puede cambiar en él ni llevar a él ni fuera de él''));
    END IF;
  END IF;
END //

-- A posted amortization row goes, or changes, only with its entry.
CREATE OR REPLACE TRIGGER Regla_ActivosApuntes_Contabilizada_Baja BEFORE DELETE ON emp_ActivosApuntes FOR EACH ROW
BEGIN
  DECLARE m VARCHAR(512);
  IF @tallyra_sin_saldos IS NULL AND COALESCE(OLD.Asiento, 0) <> 0 AND EXISTS
      (SELECT 1 FROM emp_Apuntes WHERE Empresa = OLD.Empresa AND Asiento = OLD.Asiento) THEN
    SET m = CONCAT(''La cuota de '', OLD.Periodo, '' del activo '', OLD.Activo,
      COALESCE(CONCAT('' ('', (SELECT TRIM(Nombre) FROM emp_Activos WHERE Empresa = OLD.Empresa AND Id = OLD.Activo),
                      '')''), ''''),
      '' está contabilizada en el asiento '', OLD.Asiento, '': no se puede suprimir mientras ese asiento exista. '',
      ''Suprima antes el asiento (o anule la amortización del ejercicio), que deja la cuota sin contabilizar.'');
    SIGNAL SQLSTATE ''45000'' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_ActivosApuntes_Contabilizada_Cambio BEFORE UPDATE ON emp_ActivosApuntes FOR EACH ROW
BEGIN
  DECLARE m VARCHAR(512);
  IF @tallyra_sin_saldos IS NULL AND COALESCE(OLD.Asiento, 0) <> 0 AND
      NOT (NEW.Activo <=> OLD.Activo AND NEW.Periodo <=> OLD.Periodo AND NEW.Importe <=> OLD.Importe AND
           (COALESCE(NEW.Asiento, 0) = 0 OR NEW.Asiento <=> OLD.Asiento)) AND EXISTS
      (SELECT 1 FROM emp_Apuntes WHERE Empresa = OLD.Empresa AND Asiento = OLD.Asiento) THEN
    SET m = CONCAT(''La cuota de '', OLD.Periodo, '' del activo '', OLD.Activo,
      COALESCE(CONCAT('' ('', (SELECT TRIM(Nombre) FROM emp_Activos WHERE Empresa = OLD.Empresa AND Id = OLD.Activo),
                      '')''), ''''),
      '' está contabilizada en el asiento '', OLD.Asiento, '': no se puede cambiar mientras ese asiento exista. '',
      ''Suprima antes el asiento (o anule la amortización del ejercicio).'');
    SIGNAL SQLSTATE ''45000'' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
  END IF;
END //

DELIMITER ;');

-- 26: the rules of what the books use (data/reglas.sql; the server's in
-- server/reglas.sql, created here, with its defaults routines allowing only
-- the catalogues and restoring them without removing what the books use).
-- Every label that entries carry and the catalogue lacks (a rename or a
-- restore of earlier versions) is added, so that those entries can be saved
-- again.
INSERT INTO Actualizaciones (Version, Sustituir, SQL, MySQL) VALUES (26, '',
'INSERT INTO Etiquetas (Nombre)
SELECT DISTINCT Etiqueta FROM ApuntesEtiquetas WHERE Etiqueta NOT IN (SELECT Nombre FROM Etiquetas)',
'INSERT INTO emp_Etiquetas (Empresa, Nombre)
SELECT DISTINCT e.Empresa, e.Etiqueta FROM emp_ApuntesEtiquetas e
 WHERE NOT EXISTS (SELECT 1 FROM emp_Etiquetas c WHERE c.Empresa = e.Empresa AND c.Nombre = e.Etiqueta);
DELIMITER //

CREATE OR REPLACE TRIGGER Regla_TiposIva_cambio BEFORE UPDATE ON emp_TiposIva FOR EACH ROW
BEGIN
  DECLARE nf, np INT;
  DECLARE m VARCHAR(512);
  IF @tallyra_sin_saldos IS NULL AND NOT (NEW.Codigo <=> OLD.Codigo AND NEW.Tipo <=> OLD.Tipo
      AND ROUND(NEW.Iva, 2) <=> ROUND(OLD.Iva, 2) AND ROUND(NEW.Recargo, 2) <=> ROUND(OLD.Recargo, 2)
      AND (NEW.Deducible <> 0) <=> (OLD.Deducible <> 0) AND (NEW.AutoRep <> 0) <=> (OLD.AutoRep <> 0)
      AND (NEW.EsIgic <> 0) <=> (OLD.EsIgic <> 0) AND NEW.ClaveHacienda <=> OLD.ClaveHacienda) THEN
    SELECT COUNT(*) INTO nf FROM emp_Facturas
     WHERE Empresa = OLD.Empresa AND (CodIva1 = OLD.Codigo OR CodIva2 = OLD.Codigo OR CodIva3 = OLD.Codigo);
    SELECT COUNT(*) INTO np FROM emp_CriterioCaja WHERE Empresa = OLD.Empresa AND CodIvaID = OLD.Codigo;
    IF nf + np > 0 THEN
      SET m = CONCAT(''Existen facturas ('', nf, '') o pagos por criterio de caja ('', np,
                     '') utilizando el tipo de IVA '', OLD.Codigo, '': no se puede cambiar su código, si es soportado o '',
                     ''repercutido, sus porcentajes de cuota y recargo, si es deducible, autorepercutido o IGIC, ni su '',
                     ''clave de Hacienda, pues cambiarían las cifras de periodos ya declarados.'', CHAR(13, 10, 13, 10),
                     ''Cree un tipo de IVA nuevo con los valores nuevos y marque este como "En desuso".'');
      SIGNAL SQLSTATE ''45000'' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
    END IF;
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_TiposIva_borrado BEFORE DELETE ON emp_TiposIva FOR EACH ROW
BEGIN
  DECLARE nf, np INT;
  DECLARE m VARCHAR(512);
  IF @tallyra_sin_saldos IS NULL THEN
    SELECT COUNT(*) INTO nf FROM emp_Facturas
     WHERE Empresa = OLD.Empresa AND (CodIva1 = OLD.Codigo OR CodIva2 = OLD.Codigo OR CodIva3 = OLD.Codigo);
    SELECT COUNT(*) INTO np FROM emp_CriterioCaja WHERE Empresa = OLD.Empresa AND CodIvaID = OLD.Codigo;
    IF nf + np > 0 THEN
      SET m = CONCAT(''No se puede suprimir el tipo de IVA '', OLD.Codigo, '' ('', TRIM(IFNULL(OLD.Nombre, '''')),
                     ''): lo usan facturas ('', nf, '') o pagos por criterio de caja ('', np,
                     ''). Márquelo como "En desuso" para que deje de ofrecerse.'');
      SIGNAL SQLSTATE ''45000'' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
    END IF;
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_Etiquetas_borrado BEFORE DELETE ON emp_Etiquetas FOR EACH ROW
BEGIN
  DECLARE n INT;
  DECLARE m VARCHAR(512);
  IF @tallyra_sin_saldos IS NULL THEN
    SELECT COUNT(*) INTO n FROM emp_ApuntesEtiquetas WHERE Empresa = OLD.Empresa AND Etiqueta = OLD.Nombre;
    IF n > 0 THEN
      SET m = CONCAT(''La etiqueta '', OLD.Nombre, '' ya ha sido usada en '', n, IF(n = 1, '' asiento'', '' asientos''),
                     '', imposible de borrar.'');
      SIGNAL SQLSTATE ''45000'' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
    END IF;
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_Etiquetas_renombre AFTER UPDATE ON emp_Etiquetas FOR EACH ROW
BEGIN
  IF @tallyra_sin_saldos IS NULL AND NEW.Empresa = OLD.Empresa AND NOT (NEW.Nombre <=> OLD.Nombre) THEN
    UPDATE emp_ApuntesEtiquetas SET Etiqueta = NEW.Nombre WHERE Empresa = OLD.Empresa AND Etiqueta = OLD.Nombre;
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_ApuntesEtiquetas_alta BEFORE INSERT ON emp_ApuntesEtiquetas FOR EACH ROW
FOLLOWS emp_ApuntesEtiquetas_Empresa
BEGIN
  DECLARE m VARCHAR(512);
  IF @tallyra_sin_saldos IS NULL
     AND NOT EXISTS (SELECT 1 FROM emp_Etiquetas WHERE Empresa = NEW.Empresa AND Nombre = NEW.Etiqueta) THEN
    SET m = CONCAT(''Etiqueta inexistente: '', IFNULL(NEW.Etiqueta, ''''), '' (asiento '', NEW.Asiento,
                   ''). Añádala antes al catálogo de etiquetas.'');
    SIGNAL SQLSTATE ''45000'' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_ApuntesEtiquetas_cambio BEFORE UPDATE ON emp_ApuntesEtiquetas FOR EACH ROW
BEGIN
  DECLARE m VARCHAR(512);
  IF @tallyra_sin_saldos IS NULL AND NOT (NEW.Etiqueta <=> OLD.Etiqueta)
     AND NOT EXISTS (SELECT 1 FROM emp_Etiquetas WHERE Empresa = NEW.Empresa AND Nombre = NEW.Etiqueta) THEN
    SET m = CONCAT(''Etiqueta inexistente: '', IFNULL(NEW.Etiqueta, ''''), '' (asiento '', NEW.Asiento,
                   ''). Añádala antes al catálogo de etiquetas.'');
    SIGNAL SQLSTATE ''45000'' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_FormasDePago_borrado BEFORE DELETE ON emp_FormasDePago FOR EACH ROW
BEGIN
  DECLARE nf, na, np INT;
  DECLARE m VARCHAR(512);
  IF @tallyra_sin_saldos IS NULL THEN
    SELECT COUNT(*) INTO nf FROM emp_Facturas WHERE Empresa = OLD.Empresa AND FPagoID = OLD.FPagoID;
    SELECT COUNT(*) INTO na FROM emp_Apuntes WHERE Empresa = OLD.Empresa AND FPagoID = OLD.FPagoID;
    SELECT COUNT(*) INTO np FROM emp_CriterioCaja WHERE Empresa = OLD.Empresa AND FPagoID = OLD.FPagoID;
    IF nf + na + np > 0 THEN
      SET m = CONCAT(''No se puede suprimir la forma de pago '', OLD.FPagoID, '' ('', TRIM(IFNULL(OLD.Nombre, '''')),
                     ''): la usan facturas ('', nf, ''), apuntes o efectos de cartera ('', na,
                     '') y pagos por criterio de caja ('', np, '').'');
      SIGNAL SQLSTATE ''45000'' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
    END IF;
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_FormasDePago_codigo BEFORE UPDATE ON emp_FormasDePago FOR EACH ROW
BEGIN
  DECLARE m VARCHAR(512);
  IF @tallyra_sin_saldos IS NULL AND NEW.Empresa = OLD.Empresa AND NOT (NEW.FPagoID <=> OLD.FPagoID)
     AND (EXISTS (SELECT 1 FROM emp_Facturas WHERE Empresa = OLD.Empresa AND FPagoID = OLD.FPagoID)
          OR EXISTS (SELECT 1 FROM emp_Apuntes WHERE Empresa = OLD.Empresa AND FPagoID = OLD.FPagoID)
          OR EXISTS (SELECT 1 FROM emp_CriterioCaja WHERE Empresa = OLD.Empresa AND FPagoID = OLD.FPagoID)) THEN
    SET m = CONCAT(''No se puede cambiar el código de la forma de pago '', OLD.FPagoID,
                   '': la usan facturas, apuntes o efectos de cartera, o pagos por criterio de caja.'');
    SIGNAL SQLSTATE ''45000'' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_Cuentas_borrado BEFORE DELETE ON emp_Cuentas FOR EACH ROW
BEGIN
  DECLARE nf INT;
  DECLARE m VARCHAR(512);
  IF @tallyra_sin_saldos IS NULL THEN
    IF EXISTS (SELECT 1 FROM emp_Apuntes WHERE Empresa = OLD.Empresa AND Cuenta = OLD.Codigo) THEN
      SET m = CONCAT(''Cuenta '', OLD.Codigo, '' con movimientos. No se puede borrar.'');
      SIGNAL SQLSTATE ''45000'' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
    END IF;
    SELECT COUNT(*) INTO nf FROM emp_Facturas
     WHERE Empresa = OLD.Empresa AND (CtaSujeto = OLD.Codigo OR TrasCta1 = OLD.Codigo OR TrasCta2 = OLD.Codigo
                                      OR TrasCta3 = OLD.Codigo OR CtaDirect = OLD.Codigo);
    IF nf > 0 THEN
      SET m = CONCAT(''Cuenta '', OLD.Codigo, '' utilizada por facturas ('', nf, ''). No se puede borrar.'');
      SIGNAL SQLSTATE ''45000'' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
    END IF;
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_Cuentas_codigo BEFORE UPDATE ON emp_Cuentas FOR EACH ROW
BEGIN
  DECLARE m VARCHAR(512);
  IF @tallyra_sin_saldos IS NULL AND NEW.Empresa = OLD.Empresa AND NOT (NEW.Codigo <=> OLD.Codigo)
     AND (EXISTS (SELECT 1 FROM emp_Apuntes WHERE Empresa = OLD.Empresa AND Cuenta = OLD.Codigo)
          OR EXISTS (SELECT 1 FROM emp_Facturas
                      WHERE Empresa = OLD.Empresa AND (CtaSujeto = OLD.Codigo OR TrasCta1 = OLD.Codigo
                            OR TrasCta2 = OLD.Codigo OR TrasCta3 = OLD.Codigo OR CtaDirect = OLD.Codigo))) THEN
    SET m = CONCAT(''No se puede cambiar el código de la cuenta '', OLD.Codigo,
                   '': la usan apuntes o facturas. Use la reasignación de movimientos.'');
    SIGNAL SQLSTATE ''45000'' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
  END IF;
END //

CREATE OR REPLACE FUNCTION TablaDefecto(pTabla VARCHAR(64)) RETURNS VARCHAR(70) READS SQL DATA
BEGIN
  DECLARE t VARCHAR(70) DEFAULT CONCAT(''emp_'', pTabla);
  IF pTabla IS NULL OR BINARY pTabla NOT IN (''Cuentas'', ''CtasAgrup'', ''TiposIva'', ''Diarios'', ''Conceptos'', ''Etiquetas'',
      ''FormasDePago'', ''ActivosTipo'', ''ConceptosBancarios'', ''Modelos'', ''ModelosCampos'', ''BalanceNormal'',
      ''BalanceAbreviado'', ''BalancePyme'', ''PygNormal'', ''PygAbreviado'', ''PygPyme'') OR NOT EXISTS (
      SELECT 1 FROM information_schema.TABLES
      WHERE TABLE_SCHEMA = DATABASE() AND TABLE_TYPE = ''BASE TABLE'' AND TABLE_NAME = t) THEN
    SIGNAL SQLSTATE ''45000'' SET MESSAGE_TEXT = ''No es una tabla de valores por defecto'';
  END IF;
  RETURN t;
END //

CREATE OR REPLACE PROCEDURE RestaurarDefecto(IN pEmpresa INT, IN pTabla VARCHAR(64))
BEGIN
  DECLARE t VARCHAR(70) DEFAULT TablaDefecto(pTabla);
  DECLARE iguales, asigna, columnas, desde TEXT;
  IF pEmpresa IS NULL OR pEmpresa = 0 THEN
    SIGNAL SQLSTATE ''45000'' SET MESSAGE_TEXT = ''Los valores por defecto no se restauran sobre sí mismos'';
  END IF;
  SELECT GROUP_CONCAT(CONCAT(''c.`'', COLUMN_NAME, ''` = d.`'', COLUMN_NAME, ''`'') ORDER BY ORDINAL_POSITION SEPARATOR '' AND '')
    INTO iguales FROM information_schema.KEY_COLUMN_USAGE
   WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = t AND CONSTRAINT_NAME = ''PRIMARY'' AND COLUMN_NAME <> ''Empresa'';
  IF iguales IS NULL THEN
    SET @tallyra_sql = CONCAT(''DELETE FROM `'', t, ''` WHERE Empresa = '', pEmpresa);
    PREPARE s FROM @tallyra_sql;
    EXECUTE s;
    DEALLOCATE PREPARE s;
    CALL CopiaTabla(t, 0, pEmpresa);
  ELSE
    SELECT GROUP_CONCAT(CONCAT(''c.`'', COLUMN_NAME, ''` = d.`'', COLUMN_NAME, ''`'') ORDER BY ORDINAL_POSITION SEPARATOR '', ''),
           GROUP_CONCAT(CONCAT(''`'', COLUMN_NAME, ''`'') ORDER BY ORDINAL_POSITION SEPARATOR '', ''),
           GROUP_CONCAT(CONCAT(''d.`'', COLUMN_NAME, ''`'') ORDER BY ORDINAL_POSITION SEPARATOR '', '')
      INTO asigna, columnas, desde FROM information_schema.COLUMNS
     WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = t AND COLUMN_NAME <> ''Empresa'';
    SET @tallyra_sql = CONCAT(''DELETE c FROM `'', t, ''` c LEFT JOIN `'', t, ''` d ON d.Empresa = 0 AND '', iguales,
                              '' WHERE c.Empresa = '', pEmpresa, '' AND d.Empresa IS NULL'');
    PREPARE s FROM @tallyra_sql;
    EXECUTE s;
    DEALLOCATE PREPARE s;
    SET @tallyra_sql = CONCAT(''UPDATE `'', t, ''` c JOIN `'', t, ''` d ON d.Empresa = 0 AND '', iguales, '' SET '', asigna,
                              '' WHERE c.Empresa = '', pEmpresa);
    PREPARE s FROM @tallyra_sql;
    EXECUTE s;
    DEALLOCATE PREPARE s;
    SET @tallyra_sql = CONCAT(''INSERT INTO `'', t, ''` (Empresa, '', columnas, '') SELECT '', pEmpresa, '', '', desde,
                              '' FROM `'', t, ''` d WHERE d.Empresa = 0 AND NOT EXISTS (SELECT 1 FROM `'', t,
                              ''` c WHERE c.Empresa = '', pEmpresa, '' AND '', iguales, '')'');
    PREPARE s FROM @tallyra_sql;
    EXECUTE s;
    DEALLOCATE PREPARE s;
  END IF;
END //
DELIMITER ;');
