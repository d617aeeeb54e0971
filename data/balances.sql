-- The account balances kept by the database itself.
--
-- Invariant: for every account, year and month of Fecha and journal that has
-- journal lines, Saldos holds one row whose Debe is the sum of the amounts of
-- the "D" lines and whose Haber is the sum of the "H" lines. Every amount is
-- taken to whole cents and every sum is rounded back to whole cents, so that
-- adding and taking away the same lines never leaves floating-point residue.
-- A row whose lines were all deleted stays with zero sums.
--
-- Dates are 'YYYY-MM-DD' texts: the year and month are cut from the text so
-- the triggers need none of the program's SQL functions (company files are
-- also opened by other tools). Lines without a date, or with a side other than
-- "D" or "H", are not part of any sum. "IS" compares account and journal so
-- that a line with an empty (NULL) one still finds its own row.

CREATE TRIGGER Apuntes_Saldos_Alta AFTER INSERT ON Apuntes
WHEN NEW.Fecha IS NOT NULL AND NEW.Tipo IN ('D', 'H')
BEGIN
  INSERT INTO Saldos (Cuenta, Periodo, Mes, Diario, Debe, Haber)
  SELECT NEW.Cuenta, CAST(substr(NEW.Fecha, 1, 4) AS INTEGER),
         CAST(substr(NEW.Fecha, 6, 2) AS INTEGER), NEW.Diario, 0, 0
  WHERE NOT EXISTS (
    SELECT 1 FROM Saldos
    WHERE Cuenta IS NEW.Cuenta AND Periodo = CAST(substr(NEW.Fecha, 1, 4) AS INTEGER)
      AND Mes = CAST(substr(NEW.Fecha, 6, 2) AS INTEGER) AND Diario IS NEW.Diario);
  UPDATE Saldos
  SET Debe = round(Debe + CASE NEW.Tipo WHEN 'D' THEN round(IFNULL(NEW.Importe, 0), 2) ELSE 0 END, 2),
      Haber = round(Haber + CASE NEW.Tipo WHEN 'H' THEN round(IFNULL(NEW.Importe, 0), 2) ELSE 0 END, 2)
  WHERE Cuenta IS NEW.Cuenta AND Periodo = CAST(substr(NEW.Fecha, 1, 4) AS INTEGER)
    AND Mes = CAST(substr(NEW.Fecha, 6, 2) AS INTEGER) AND Diario IS NEW.Diario;
END;

CREATE TRIGGER Apuntes_Saldos_Baja AFTER DELETE ON Apuntes
WHEN OLD.Fecha IS NOT NULL AND OLD.Tipo IN ('D', 'H')
BEGIN
  UPDATE Saldos
  SET Debe = round(Debe - CASE OLD.Tipo WHEN 'D' THEN round(IFNULL(OLD.Importe, 0), 2) ELSE 0 END, 2),
      Haber = round(Haber - CASE OLD.Tipo WHEN 'H' THEN round(IFNULL(OLD.Importe, 0), 2) ELSE 0 END, 2)
  WHERE Cuenta IS OLD.Cuenta AND Periodo = CAST(substr(OLD.Fecha, 1, 4) AS INTEGER)
    AND Mes = CAST(substr(OLD.Fecha, 6, 2) AS INTEGER) AND Diario IS OLD.Diario;
END;

-- An update takes the old line out and puts the new one in, so a change of
-- account, date, journal, side or amount moves the amount between rows.
CREATE TRIGGER Apuntes_Saldos_Cambio AFTER UPDATE OF Cuenta, Fecha, Diario, Tipo, Importe ON Apuntes
BEGIN
  UPDATE Saldos
  SET Debe = round(Debe - CASE OLD.Tipo WHEN 'D' THEN round(IFNULL(OLD.Importe, 0), 2) ELSE 0 END, 2),
      Haber = round(Haber - CASE OLD.Tipo WHEN 'H' THEN round(IFNULL(OLD.Importe, 0), 2) ELSE 0 END, 2)
  WHERE OLD.Fecha IS NOT NULL AND OLD.Tipo IN ('D', 'H')
    AND Cuenta IS OLD.Cuenta AND Periodo = CAST(substr(OLD.Fecha, 1, 4) AS INTEGER)
    AND Mes = CAST(substr(OLD.Fecha, 6, 2) AS INTEGER) AND Diario IS OLD.Diario;
  INSERT INTO Saldos (Cuenta, Periodo, Mes, Diario, Debe, Haber)
  SELECT NEW.Cuenta, CAST(substr(NEW.Fecha, 1, 4) AS INTEGER),
         CAST(substr(NEW.Fecha, 6, 2) AS INTEGER), NEW.Diario, 0, 0
  WHERE NEW.Fecha IS NOT NULL AND NEW.Tipo IN ('D', 'H') AND NOT EXISTS (
    SELECT 1 FROM Saldos
    WHERE Cuenta IS NEW.Cuenta AND Periodo = CAST(substr(NEW.Fecha, 1, 4) AS INTEGER)
      AND Mes = CAST(substr(NEW.Fecha, 6, 2) AS INTEGER) AND Diario IS NEW.Diario);
  UPDATE Saldos
  SET Debe = round(Debe + CASE NEW.Tipo WHEN 'D' THEN round(IFNULL(NEW.Importe, 0), 2) ELSE 0 END, 2),
      Haber = round(Haber + CASE NEW.Tipo WHEN 'H' THEN round(IFNULL(NEW.Importe, 0), 2) ELSE 0 END, 2)
  WHERE NEW.Fecha IS NOT NULL AND NEW.Tipo IN ('D', 'H')
    AND Cuenta IS NEW.Cuenta AND Periodo = CAST(substr(NEW.Fecha, 1, 4) AS INTEGER)
    AND Mes = CAST(substr(NEW.Fecha, 6, 2) AS INTEGER) AND Diario IS NEW.Diario;
END;

-- Current debit and credit totals of each account: those of the company's
-- open fiscal year (Periodo of Config). The opening entry of a year carries
-- the balances of the year before, so within the open year these are the
-- account's current totals, and years not yet closed do not mix in.
CREATE VIEW Saldos_Act AS
SELECT Cuenta, round(SUM(Debe), 2) AS Debe, round(SUM(Haber), 2) AS Haber
FROM Saldos
WHERE Periodo = (SELECT Periodo FROM Config LIMIT 1)
GROUP BY Cuenta;

-- Every account of the chart with its name and current totals (0 without lines).
CREATE VIEW Cuentas_Saldos_Act AS
SELECT c.Codigo AS Cuenta, c.Nombre AS Nombre,
       IFNULL(s.Debe, 0) AS Debe, IFNULL(s.Haber, 0) AS Haber
FROM Cuentas c LEFT JOIN Saldos_Act s ON s.Cuenta = c.Codigo;
