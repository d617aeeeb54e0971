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
