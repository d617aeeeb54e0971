-- The rules of the books that the company file keeps itself, so that every
-- writer meets them: the pages, the entry, invoice and portfolio objects,
-- user processes, bank rules, imports, repairs and a second copy of the
-- program on the same file. docs/rules.md lists every rule, the one place
-- that enforces it and the roads that reach it.
--
-- Each trigger is named "Regla_" and its table; the upgrade of a company file
-- replaces the file's "Regla_" triggers by the template's, so a rule changed
-- here reaches older files with the next schema version. A trigger refuses
-- with rechaza(text), a sentence in Spanish naming the entry, bill,
-- remittance, asset or year that stands in the way: the program shows it as
-- it stands. The server variant keeps the same rules in server/reglas.sql.

-- Closed years, amortization rows --------------------------------------------
--
-- A closed year is one before the open one (Periodo of Config, read as the
-- write happens) whose close stands: it has its Cierres row (the upgrade
-- recorded one for each close made before they were kept). Its journal
-- lines, invoices, cash-basis payments, withholdings and bill operations stay
-- as its close left them. The date stored counts as well as the new one: a row cannot be
-- taken out of a closed year either. The close writes its own entries while
-- the year is still open, and its undo opens the year again (Config first)
-- before it takes them away. Dates are 'YYYY-MM-DD' texts: the year is cut
-- from them. A line of a closed year may still be settled, reconciled,
-- remitted, labelled or annotated: only what makes the books (entry, journal,
-- date, account, description, side, amount) is kept; of an invoice, all but
-- its labels.

CREATE TRIGGER Regla_Apuntes_EjercicioCerrado_Alta BEFORE INSERT ON Apuntes
WHEN (CAST(substr(NEW.Fecha, 1, 4) AS INTEGER) < (SELECT Periodo FROM Config LIMIT 1) AND
       EXISTS (SELECT 1 FROM Cierres WHERE Periodo = CAST(substr(NEW.Fecha, 1, 4) AS INTEGER)))
BEGIN
  SELECT rechaza('El ejercicio ' || y || ' está cerrado (el activo es el ' || p || '): ' ||
                 'el asiento ' || NEW.Asiento || ' no puede llevar apuntes con fecha ' || substr(NEW.Fecha, 9, 2) || '-' || substr(NEW.Fecha, 6, 2) || '-' || substr(NEW.Fecha, 1, 4) ||
                 '. Para cambiar ese ejercicio anule antes su cierre' ||
                 CASE WHEN y < p - 1 THEN ' y los de los ejercicios que le siguen' ELSE '' END || '.')
    FROM (SELECT CAST(substr(NEW.Fecha, 1, 4) AS INTEGER) AS y, (SELECT Periodo FROM Config LIMIT 1) AS p);
END;

CREATE TRIGGER Regla_Apuntes_EjercicioCerrado_Baja BEFORE DELETE ON Apuntes
WHEN (CAST(substr(OLD.Fecha, 1, 4) AS INTEGER) < (SELECT Periodo FROM Config LIMIT 1) AND
       EXISTS (SELECT 1 FROM Cierres WHERE Periodo = CAST(substr(OLD.Fecha, 1, 4) AS INTEGER)))
BEGIN
  SELECT rechaza('El ejercicio ' || y || ' está cerrado (el activo es el ' || p || '): ' ||
                 'el asiento ' || OLD.Asiento || ', con fecha ' || substr(OLD.Fecha, 9, 2) || '-' || substr(OLD.Fecha, 6, 2) || '-' || substr(OLD.Fecha, 1, 4) || ', no se puede suprimir, cambiar ni llevar a otra fecha' ||
                 '. Para cambiar ese ejercicio anule antes su cierre' ||
                 CASE WHEN y < p - 1 THEN ' y los de los ejercicios que le siguen' ELSE '' END || '.')
    FROM (SELECT CAST(substr(OLD.Fecha, 1, 4) AS INTEGER) AS y, (SELECT Periodo FROM Config LIMIT 1) AS p);
END;

CREATE TRIGGER Regla_Apuntes_EjercicioCerrado_Cambio
BEFORE UPDATE OF Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe ON Apuntes
WHEN ((CAST(substr(OLD.Fecha, 1, 4) AS INTEGER) < (SELECT Periodo FROM Config LIMIT 1) AND
       EXISTS (SELECT 1 FROM Cierres WHERE Periodo = CAST(substr(OLD.Fecha, 1, 4) AS INTEGER))) OR
      (CAST(substr(NEW.Fecha, 1, 4) AS INTEGER) < (SELECT Periodo FROM Config LIMIT 1) AND
       EXISTS (SELECT 1 FROM Cierres WHERE Periodo = CAST(substr(NEW.Fecha, 1, 4) AS INTEGER)))) AND
     (NEW.Asiento IS NOT OLD.Asiento OR NEW.Diario IS NOT OLD.Diario OR
      NEW.Fecha IS NOT OLD.Fecha OR NEW.Cuenta IS NOT OLD.Cuenta OR
      NEW.Concepto IS NOT OLD.Concepto OR NEW.Tipo IS NOT OLD.Tipo OR NEW.Importe IS NOT OLD.Importe)
BEGIN
  SELECT rechaza('El ejercicio ' || y || ' está cerrado (el activo es el ' || p || '): ' ||
                 'el asiento ' || OLD.Asiento || ' no se puede cambiar en él ni llevar a él ni fuera de él' ||
                 '. Para cambiar ese ejercicio anule antes su cierre' ||
                 CASE WHEN y < p - 1 THEN ' y los de los ejercicios que le siguen' ELSE '' END || '.')
    FROM (SELECT CASE WHEN (CAST(substr(OLD.Fecha, 1, 4) AS INTEGER) < (SELECT Periodo FROM Config LIMIT 1) AND
       EXISTS (SELECT 1 FROM Cierres WHERE Periodo = CAST(substr(OLD.Fecha, 1, 4) AS INTEGER)))
                      THEN CAST(substr(OLD.Fecha, 1, 4) AS INTEGER) ELSE CAST(substr(NEW.Fecha, 1, 4) AS INTEGER) END AS y, (SELECT Periodo FROM Config LIMIT 1) AS p);
END;

CREATE TRIGGER Regla_Facturas_EjercicioCerrado_Alta BEFORE INSERT ON Facturas
WHEN (CAST(substr(NEW.Fecha, 1, 4) AS INTEGER) < (SELECT Periodo FROM Config LIMIT 1) AND
       EXISTS (SELECT 1 FROM Cierres WHERE Periodo = CAST(substr(NEW.Fecha, 1, 4) AS INTEGER)))
BEGIN
  SELECT rechaza('El ejercicio ' || y || ' está cerrado (el activo es el ' || p || '): ' ||
                 'no se puede registrar en él la factura ' || trim(IFNULL(NEW.NumDoc, '')) || ' con fecha ' || substr(NEW.Fecha, 9, 2) || '-' || substr(NEW.Fecha, 6, 2) || '-' || substr(NEW.Fecha, 1, 4) ||
                 '. Para cambiar ese ejercicio anule antes su cierre' ||
                 CASE WHEN y < p - 1 THEN ' y los de los ejercicios que le siguen' ELSE '' END || '.')
    FROM (SELECT CAST(substr(NEW.Fecha, 1, 4) AS INTEGER) AS y, (SELECT Periodo FROM Config LIMIT 1) AS p);
END;

CREATE TRIGGER Regla_Facturas_EjercicioCerrado_Baja BEFORE DELETE ON Facturas
WHEN (CAST(substr(OLD.Fecha, 1, 4) AS INTEGER) < (SELECT Periodo FROM Config LIMIT 1) AND
       EXISTS (SELECT 1 FROM Cierres WHERE Periodo = CAST(substr(OLD.Fecha, 1, 4) AS INTEGER)))
BEGIN
  SELECT rechaza('El ejercicio ' || y || ' está cerrado (el activo es el ' || p || '): ' ||
                 'la factura ' || trim(IFNULL(OLD.NumDoc, '')) || ' (asiento ' || OLD.Asiento || ') no se puede suprimir, cambiar ni llevar a otra fecha' ||
                 '. Para cambiar ese ejercicio anule antes su cierre' ||
                 CASE WHEN y < p - 1 THEN ' y los de los ejercicios que le siguen' ELSE '' END || '.')
    FROM (SELECT CAST(substr(OLD.Fecha, 1, 4) AS INTEGER) AS y, (SELECT Periodo FROM Config LIMIT 1) AS p);
END;

CREATE TRIGGER Regla_Facturas_EjercicioCerrado_Cambio
BEFORE UPDATE OF Asiento, Tipo, Fecha, FechaOP, NumDoc, AbonaDoc, Sujeto, CtaSujeto, Concepto,
      CodIva1, Base1, Iva1, Rec1, CodIva2, Base2, Iva2, Rec2, CodIva3, Base3, Iva3, Rec3, TrasCta1,
      TrasCta2, TrasCta3, TrasImp1, TrasImp2, TrasImp3, FPagoID, Contado, Vto1, Vto2, Vto3, Pago1,
      Pago2, Pago3, PagoDirect, CtaDirect, TiqIni, TiqFin, ClaveOp, CriterioCaja ON Facturas
WHEN ((CAST(substr(OLD.Fecha, 1, 4) AS INTEGER) < (SELECT Periodo FROM Config LIMIT 1) AND
       EXISTS (SELECT 1 FROM Cierres WHERE Periodo = CAST(substr(OLD.Fecha, 1, 4) AS INTEGER))) OR
      (CAST(substr(NEW.Fecha, 1, 4) AS INTEGER) < (SELECT Periodo FROM Config LIMIT 1) AND
       EXISTS (SELECT 1 FROM Cierres WHERE Periodo = CAST(substr(NEW.Fecha, 1, 4) AS INTEGER)))) AND
     (NEW.Asiento IS NOT OLD.Asiento OR NEW.Tipo IS NOT OLD.Tipo OR NEW.Fecha IS NOT OLD.Fecha OR
      NEW.FechaOP IS NOT OLD.FechaOP OR NEW.NumDoc IS NOT OLD.NumDoc OR
      NEW.AbonaDoc IS NOT OLD.AbonaDoc OR NEW.Sujeto IS NOT OLD.Sujeto OR
      NEW.CtaSujeto IS NOT OLD.CtaSujeto OR NEW.Concepto IS NOT OLD.Concepto OR
      NEW.CodIva1 IS NOT OLD.CodIva1 OR NEW.Base1 IS NOT OLD.Base1 OR NEW.Iva1 IS NOT OLD.Iva1 OR
      NEW.Rec1 IS NOT OLD.Rec1 OR NEW.CodIva2 IS NOT OLD.CodIva2 OR NEW.Base2 IS NOT OLD.Base2 OR
      NEW.Iva2 IS NOT OLD.Iva2 OR NEW.Rec2 IS NOT OLD.Rec2 OR NEW.CodIva3 IS NOT OLD.CodIva3 OR
      NEW.Base3 IS NOT OLD.Base3 OR NEW.Iva3 IS NOT OLD.Iva3 OR NEW.Rec3 IS NOT OLD.Rec3 OR
      NEW.TrasCta1 IS NOT OLD.TrasCta1 OR NEW.TrasCta2 IS NOT OLD.TrasCta2 OR
      NEW.TrasCta3 IS NOT OLD.TrasCta3 OR NEW.TrasImp1 IS NOT OLD.TrasImp1 OR
      NEW.TrasImp2 IS NOT OLD.TrasImp2 OR NEW.TrasImp3 IS NOT OLD.TrasImp3 OR
      NEW.FPagoID IS NOT OLD.FPagoID OR NEW.Contado IS NOT OLD.Contado OR
      NEW.Vto1 IS NOT OLD.Vto1 OR NEW.Vto2 IS NOT OLD.Vto2 OR NEW.Vto3 IS NOT OLD.Vto3 OR
      NEW.Pago1 IS NOT OLD.Pago1 OR NEW.Pago2 IS NOT OLD.Pago2 OR NEW.Pago3 IS NOT OLD.Pago3 OR
      NEW.PagoDirect IS NOT OLD.PagoDirect OR NEW.CtaDirect IS NOT OLD.CtaDirect OR
      NEW.TiqIni IS NOT OLD.TiqIni OR NEW.TiqFin IS NOT OLD.TiqFin OR
      NEW.ClaveOp IS NOT OLD.ClaveOp OR NEW.CriterioCaja IS NOT OLD.CriterioCaja)
BEGIN
  SELECT rechaza('El ejercicio ' || y || ' está cerrado (el activo es el ' || p || '): ' ||
                 'la factura ' || trim(IFNULL(OLD.NumDoc, '')) || ' (asiento ' || OLD.Asiento || ') no se puede cambiar en él ni llevar a él ni fuera de él' ||
                 '. Para cambiar ese ejercicio anule antes su cierre' ||
                 CASE WHEN y < p - 1 THEN ' y los de los ejercicios que le siguen' ELSE '' END || '.')
    FROM (SELECT CASE WHEN (CAST(substr(OLD.Fecha, 1, 4) AS INTEGER) < (SELECT Periodo FROM Config LIMIT 1) AND
       EXISTS (SELECT 1 FROM Cierres WHERE Periodo = CAST(substr(OLD.Fecha, 1, 4) AS INTEGER)))
                      THEN CAST(substr(OLD.Fecha, 1, 4) AS INTEGER) ELSE CAST(substr(NEW.Fecha, 1, 4) AS INTEGER) END AS y, (SELECT Periodo FROM Config LIMIT 1) AS p);
END;

CREATE TRIGGER Regla_CriterioCaja_EjercicioCerrado_Alta BEFORE INSERT ON CriterioCaja
WHEN (CAST(substr(NEW.FecPago, 1, 4) AS INTEGER) < (SELECT Periodo FROM Config LIMIT 1) AND
       EXISTS (SELECT 1 FROM Cierres WHERE Periodo = CAST(substr(NEW.FecPago, 1, 4) AS INTEGER)))
BEGIN
  SELECT rechaza('El ejercicio ' || y || ' está cerrado (el activo es el ' || p || '): ' ||
                 'no se puede registrar en él un pago por criterio de caja de la factura del asiento ' || NEW.AsientoFac || ' con fecha ' || substr(NEW.FecPago, 9, 2) || '-' || substr(NEW.FecPago, 6, 2) || '-' || substr(NEW.FecPago, 1, 4) ||
                 '. Para cambiar ese ejercicio anule antes su cierre' ||
                 CASE WHEN y < p - 1 THEN ' y los de los ejercicios que le siguen' ELSE '' END || '.')
    FROM (SELECT CAST(substr(NEW.FecPago, 1, 4) AS INTEGER) AS y, (SELECT Periodo FROM Config LIMIT 1) AS p);
END;

CREATE TRIGGER Regla_CriterioCaja_EjercicioCerrado_Baja BEFORE DELETE ON CriterioCaja
WHEN (CAST(substr(OLD.FecPago, 1, 4) AS INTEGER) < (SELECT Periodo FROM Config LIMIT 1) AND
       EXISTS (SELECT 1 FROM Cierres WHERE Periodo = CAST(substr(OLD.FecPago, 1, 4) AS INTEGER)))
BEGIN
  SELECT rechaza('El ejercicio ' || y || ' está cerrado (el activo es el ' || p || '): ' ||
                 'el pago por criterio de caja de ' || substr(OLD.FecPago, 9, 2) || '-' || substr(OLD.FecPago, 6, 2) || '-' || substr(OLD.FecPago, 1, 4) || ' de la factura del asiento ' || OLD.AsientoFac || ' no se puede suprimir, cambiar ni llevar a otra fecha' ||
                 '. Para cambiar ese ejercicio anule antes su cierre' ||
                 CASE WHEN y < p - 1 THEN ' y los de los ejercicios que le siguen' ELSE '' END || '.')
    FROM (SELECT CAST(substr(OLD.FecPago, 1, 4) AS INTEGER) AS y, (SELECT Periodo FROM Config LIMIT 1) AS p);
END;

CREATE TRIGGER Regla_CriterioCaja_EjercicioCerrado_Cambio
BEFORE UPDATE OF AsientoFac, AsientoPag, FecPago, BasePago, IvaPago, CodIvaID, FPagoID,
      CuentaBancaria, ChequeBancario, RecPago ON CriterioCaja
WHEN ((CAST(substr(OLD.FecPago, 1, 4) AS INTEGER) < (SELECT Periodo FROM Config LIMIT 1) AND
       EXISTS (SELECT 1 FROM Cierres WHERE Periodo = CAST(substr(OLD.FecPago, 1, 4) AS INTEGER))) OR
      (CAST(substr(NEW.FecPago, 1, 4) AS INTEGER) < (SELECT Periodo FROM Config LIMIT 1) AND
       EXISTS (SELECT 1 FROM Cierres WHERE Periodo = CAST(substr(NEW.FecPago, 1, 4) AS INTEGER)))) AND
     (NEW.AsientoFac IS NOT OLD.AsientoFac OR NEW.AsientoPag IS NOT OLD.AsientoPag OR
      NEW.FecPago IS NOT OLD.FecPago OR NEW.BasePago IS NOT OLD.BasePago OR
      NEW.IvaPago IS NOT OLD.IvaPago OR NEW.CodIvaID IS NOT OLD.CodIvaID OR
      NEW.FPagoID IS NOT OLD.FPagoID OR NEW.CuentaBancaria IS NOT OLD.CuentaBancaria OR
      NEW.ChequeBancario IS NOT OLD.ChequeBancario OR NEW.RecPago IS NOT OLD.RecPago)
BEGIN
  SELECT rechaza('El ejercicio ' || y || ' está cerrado (el activo es el ' || p || '): ' ||
                 'un pago por criterio de caja de la factura del asiento ' || OLD.AsientoFac || ' no se puede cambiar en él ni llevar a él ni fuera de él' ||
                 '. Para cambiar ese ejercicio anule antes su cierre' ||
                 CASE WHEN y < p - 1 THEN ' y los de los ejercicios que le siguen' ELSE '' END || '.')
    FROM (SELECT CASE WHEN (CAST(substr(OLD.FecPago, 1, 4) AS INTEGER) < (SELECT Periodo FROM Config LIMIT 1) AND
       EXISTS (SELECT 1 FROM Cierres WHERE Periodo = CAST(substr(OLD.FecPago, 1, 4) AS INTEGER)))
                      THEN CAST(substr(OLD.FecPago, 1, 4) AS INTEGER) ELSE CAST(substr(NEW.FecPago, 1, 4) AS INTEGER) END AS y, (SELECT Periodo FROM Config LIMIT 1) AS p);
END;

CREATE TRIGGER Regla_Retenciones_EjercicioCerrado_Alta BEFORE INSERT ON Retenciones
WHEN (CAST(substr(NEW.Fecha, 1, 4) AS INTEGER) < (SELECT Periodo FROM Config LIMIT 1) AND
       EXISTS (SELECT 1 FROM Cierres WHERE Periodo = CAST(substr(NEW.Fecha, 1, 4) AS INTEGER)))
BEGIN
  SELECT rechaza('El ejercicio ' || y || ' está cerrado (el activo es el ' || p || '): ' ||
                 'no se puede registrar en él la retención del asiento ' || NEW.Asiento || ' con fecha ' || substr(NEW.Fecha, 9, 2) || '-' || substr(NEW.Fecha, 6, 2) || '-' || substr(NEW.Fecha, 1, 4) ||
                 '. Para cambiar ese ejercicio anule antes su cierre' ||
                 CASE WHEN y < p - 1 THEN ' y los de los ejercicios que le siguen' ELSE '' END || '.')
    FROM (SELECT CAST(substr(NEW.Fecha, 1, 4) AS INTEGER) AS y, (SELECT Periodo FROM Config LIMIT 1) AS p);
END;

CREATE TRIGGER Regla_Retenciones_EjercicioCerrado_Baja BEFORE DELETE ON Retenciones
WHEN (CAST(substr(OLD.Fecha, 1, 4) AS INTEGER) < (SELECT Periodo FROM Config LIMIT 1) AND
       EXISTS (SELECT 1 FROM Cierres WHERE Periodo = CAST(substr(OLD.Fecha, 1, 4) AS INTEGER)))
BEGIN
  SELECT rechaza('El ejercicio ' || y || ' está cerrado (el activo es el ' || p || '): ' ||
                 'la retención del asiento ' || OLD.Asiento || ', con fecha ' || substr(OLD.Fecha, 9, 2) || '-' || substr(OLD.Fecha, 6, 2) || '-' || substr(OLD.Fecha, 1, 4) || ', no se puede suprimir, cambiar ni llevar a otra fecha' ||
                 '. Para cambiar ese ejercicio anule antes su cierre' ||
                 CASE WHEN y < p - 1 THEN ' y los de los ejercicios que le siguen' ELSE '' END || '.')
    FROM (SELECT CAST(substr(OLD.Fecha, 1, 4) AS INTEGER) AS y, (SELECT Periodo FROM Config LIMIT 1) AS p);
END;

CREATE TRIGGER Regla_Retenciones_EjercicioCerrado_Cambio
BEFORE UPDATE OF Asiento, Tipo, Fecha, Sujeto, BaseIrpf, PorIrpf, CuotaIrpf ON Retenciones
WHEN ((CAST(substr(OLD.Fecha, 1, 4) AS INTEGER) < (SELECT Periodo FROM Config LIMIT 1) AND
       EXISTS (SELECT 1 FROM Cierres WHERE Periodo = CAST(substr(OLD.Fecha, 1, 4) AS INTEGER))) OR
      (CAST(substr(NEW.Fecha, 1, 4) AS INTEGER) < (SELECT Periodo FROM Config LIMIT 1) AND
       EXISTS (SELECT 1 FROM Cierres WHERE Periodo = CAST(substr(NEW.Fecha, 1, 4) AS INTEGER)))) AND
     (NEW.Asiento IS NOT OLD.Asiento OR NEW.Tipo IS NOT OLD.Tipo OR NEW.Fecha IS NOT OLD.Fecha OR
      NEW.Sujeto IS NOT OLD.Sujeto OR NEW.BaseIrpf IS NOT OLD.BaseIrpf OR
      NEW.PorIrpf IS NOT OLD.PorIrpf OR NEW.CuotaIrpf IS NOT OLD.CuotaIrpf)
BEGIN
  SELECT rechaza('El ejercicio ' || y || ' está cerrado (el activo es el ' || p || '): ' ||
                 'la retención del asiento ' || OLD.Asiento || ' no se puede cambiar en él ni llevar a él ni fuera de él' ||
                 '. Para cambiar ese ejercicio anule antes su cierre' ||
                 CASE WHEN y < p - 1 THEN ' y los de los ejercicios que le siguen' ELSE '' END || '.')
    FROM (SELECT CASE WHEN (CAST(substr(OLD.Fecha, 1, 4) AS INTEGER) < (SELECT Periodo FROM Config LIMIT 1) AND
       EXISTS (SELECT 1 FROM Cierres WHERE Periodo = CAST(substr(OLD.Fecha, 1, 4) AS INTEGER)))
                      THEN CAST(substr(OLD.Fecha, 1, 4) AS INTEGER) ELSE CAST(substr(NEW.Fecha, 1, 4) AS INTEGER) END AS y, (SELECT Periodo FROM Config LIMIT 1) AS p);
END;

CREATE TRIGGER Regla_Efectos_EjercicioCerrado_Alta BEFORE INSERT ON Efectos
WHEN (CAST(substr(NEW.FechaOp, 1, 4) AS INTEGER) < (SELECT Periodo FROM Config LIMIT 1) AND
       EXISTS (SELECT 1 FROM Cierres WHERE Periodo = CAST(substr(NEW.FechaOp, 1, 4) AS INTEGER)))
BEGIN
  SELECT rechaza('El ejercicio ' || y || ' está cerrado (el activo es el ' || p || '): ' ||
                 'el efecto del asiento ' || NEW.Asiento || ' no puede cambiar de estado con fecha ' || substr(NEW.FechaOp, 9, 2) || '-' || substr(NEW.FechaOp, 6, 2) || '-' || substr(NEW.FechaOp, 1, 4) ||
                 '. Para cambiar ese ejercicio anule antes su cierre' ||
                 CASE WHEN y < p - 1 THEN ' y los de los ejercicios que le siguen' ELSE '' END || '.')
    FROM (SELECT CAST(substr(NEW.FechaOp, 1, 4) AS INTEGER) AS y, (SELECT Periodo FROM Config LIMIT 1) AS p);
END;

CREATE TRIGGER Regla_Efectos_EjercicioCerrado_Baja BEFORE DELETE ON Efectos
WHEN (CAST(substr(OLD.FechaOp, 1, 4) AS INTEGER) < (SELECT Periodo FROM Config LIMIT 1) AND
       EXISTS (SELECT 1 FROM Cierres WHERE Periodo = CAST(substr(OLD.FechaOp, 1, 4) AS INTEGER)))
BEGIN
  SELECT rechaza('El ejercicio ' || y || ' está cerrado (el activo es el ' || p || '): ' ||
                 'el cambio de estado del efecto del asiento ' || OLD.Asiento || ' del ' || substr(OLD.FechaOp, 9, 2) || '-' || substr(OLD.FechaOp, 6, 2) || '-' || substr(OLD.FechaOp, 1, 4) || ' no se puede anular ni cambiar' ||
                 '. Para cambiar ese ejercicio anule antes su cierre' ||
                 CASE WHEN y < p - 1 THEN ' y los de los ejercicios que le siguen' ELSE '' END || '.')
    FROM (SELECT CAST(substr(OLD.FechaOp, 1, 4) AS INTEGER) AS y, (SELECT Periodo FROM Config LIMIT 1) AS p);
END;

CREATE TRIGGER Regla_Efectos_EjercicioCerrado_Cambio
BEFORE UPDATE OF ApunteID, Asiento, Tipo, NewEstadoID, OldEstadoID, FechaOp, AsientoGen ON Efectos
WHEN ((CAST(substr(OLD.FechaOp, 1, 4) AS INTEGER) < (SELECT Periodo FROM Config LIMIT 1) AND
       EXISTS (SELECT 1 FROM Cierres WHERE Periodo = CAST(substr(OLD.FechaOp, 1, 4) AS INTEGER))) OR
      (CAST(substr(NEW.FechaOp, 1, 4) AS INTEGER) < (SELECT Periodo FROM Config LIMIT 1) AND
       EXISTS (SELECT 1 FROM Cierres WHERE Periodo = CAST(substr(NEW.FechaOp, 1, 4) AS INTEGER)))) AND
     (NEW.ApunteID IS NOT OLD.ApunteID OR NEW.Asiento IS NOT OLD.Asiento OR
      NEW.Tipo IS NOT OLD.Tipo OR NEW.NewEstadoID IS NOT OLD.NewEstadoID OR
      NEW.OldEstadoID IS NOT OLD.OldEstadoID OR NEW.FechaOp IS NOT OLD.FechaOp OR
      NEW.AsientoGen IS NOT OLD.AsientoGen)
BEGIN
  SELECT rechaza('El ejercicio ' || y || ' está cerrado (el activo es el ' || p || '): ' ||
                 'el cambio de estado del efecto del asiento ' || OLD.Asiento || ' no se puede cambiar en él ni llevar a él ni fuera de él' ||
                 '. Para cambiar ese ejercicio anule antes su cierre' ||
                 CASE WHEN y < p - 1 THEN ' y los de los ejercicios que le siguen' ELSE '' END || '.')
    FROM (SELECT CASE WHEN (CAST(substr(OLD.FechaOp, 1, 4) AS INTEGER) < (SELECT Periodo FROM Config LIMIT 1) AND
       EXISTS (SELECT 1 FROM Cierres WHERE Periodo = CAST(substr(OLD.FechaOp, 1, 4) AS INTEGER)))
                      THEN CAST(substr(OLD.FechaOp, 1, 4) AS INTEGER) ELSE CAST(substr(NEW.FechaOp, 1, 4) AS INTEGER) END AS y, (SELECT Periodo FROM Config LIMIT 1) AS p);
END;

-- A posted amortization row goes, or changes, only with its entry: deleting
-- the entry unposts the row (entry 0), and the row may go after that.
CREATE TRIGGER Regla_ActivosApuntes_Contabilizada_Baja BEFORE DELETE ON ActivosApuntes
WHEN IFNULL(OLD.Asiento, 0) <> 0 AND EXISTS (SELECT 1 FROM Apuntes WHERE Asiento = OLD.Asiento)
BEGIN
  SELECT rechaza('La cuota de ' || OLD.Periodo || ' del activo ' || OLD.Activo ||
                 IFNULL(' (' || (SELECT trim(Nombre) FROM Activos WHERE Id = OLD.Activo) || ')', '') ||
                 ' está contabilizada en el asiento ' || OLD.Asiento || ': no se puede suprimir mientras ese ' ||
                 'asiento exista. Suprima antes el asiento (o anule la amortización del ejercicio), que deja la ' ||
                 'cuota sin contabilizar.');
END;

CREATE TRIGGER Regla_ActivosApuntes_Contabilizada_Cambio
BEFORE UPDATE OF Activo, Periodo, Importe, Asiento ON ActivosApuntes
WHEN IFNULL(OLD.Asiento, 0) <> 0 AND EXISTS (SELECT 1 FROM Apuntes WHERE Asiento = OLD.Asiento) AND
     (NEW.Activo IS NOT OLD.Activo OR NEW.Periodo IS NOT OLD.Periodo OR NEW.Importe IS NOT OLD.Importe OR
      (IFNULL(NEW.Asiento, 0) <> 0 AND NEW.Asiento IS NOT OLD.Asiento))
BEGIN
  SELECT rechaza('La cuota de ' || OLD.Periodo || ' del activo ' || OLD.Activo ||
                 IFNULL(' (' || (SELECT trim(Nombre) FROM Activos WHERE Id = OLD.Activo) || ')', '') ||
                 ' está contabilizada en el asiento ' || OLD.Asiento || ': no se puede cambiar mientras ese ' ||
                 'asiento exista. Suprima antes el asiento (o anule la amortización del ejercicio).');
END;
