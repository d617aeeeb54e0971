-- Upgrade steps of company files (the program's own; no official text).
-- Schema version 13 is the first that the program knows: its step brings
-- nothing to rebuild or run and only marks the version. The last row must be
-- the program's schema version.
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
