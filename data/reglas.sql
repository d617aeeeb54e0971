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

-- Bills, remittances and settlements -----------------------------------------------

-- The entry a bill's change of state made goes only with that change: the
-- undo in Cartera takes the history row away first, then the entry. Any
-- other deletion (of the entry, of its day, a re-save) would leave the bill
-- in a state whose money is nowhere.
CREATE TRIGGER Regla_Apuntes_AsientoDeEfecto BEFORE DELETE ON Apuntes
WHEN EXISTS (SELECT 1 FROM Efectos WHERE AsientoGen = OLD.Asiento)
BEGIN
  SELECT rechaza((SELECT 'No se puede suprimir el asiento ' || OLD.Asiento || ': lo generó el paso al estado ''' ||
                 CASE WHEN e.Tipo = 2 AND e.NewEstadoID = 4 THEN 'Gestión de pago'
                      ELSE IFNULL(n.Nombre, e.NewEstadoID) END ||
                 ''' del efecto de la cuenta ' || IFNULL(b.Cuenta, '') || ' del asiento ' || e.Asiento ||
                 ', que está en estado ''' ||
                 CASE WHEN e.Tipo = 2 AND b.EstadoID = 4 THEN 'Gestión de pago'
                      ELSE IFNULL(s.Nombre, IFNULL(b.EstadoID, '')) END || '''. ' ||
                 CASE WHEN e.EfectoID = (SELECT MAX(u.EfectoID) FROM Efectos u WHERE u.ApunteID = e.ApunteID)
                      THEN 'Anule antes ese estado del efecto en Cartera.'
                      ELSE 'Anule antes en Cartera los estados del efecto hasta ese.' END
    FROM Efectos e LEFT JOIN Apuntes b ON b.ID = e.ApunteID
    LEFT JOIN EstadoEfectos n ON n.EstadoEfectoID = e.NewEstadoID
    LEFT JOIN EstadoEfectos s ON s.EstadoEfectoID = b.EstadoID
   WHERE e.AsientoGen = OLD.Asiento
   ORDER BY e.EfectoID DESC LIMIT 1));
END;

-- The entry of a remittance's step (its charges, its discount, its returned
-- bills) stays with the remittance: its steps are not undone.
CREATE TRIGGER Regla_Apuntes_AsientoDeRemesa BEFORE DELETE ON Apuntes
WHEN EXISTS (SELECT 1 FROM Remesas WHERE AsiCobrada = OLD.Asiento)
  OR EXISTS (SELECT 1 FROM Remesas WHERE AsiVencida = OLD.Asiento)
  OR EXISTS (SELECT 1 FROM Remesas WHERE AsiEnviada = OLD.Asiento)
BEGIN
  SELECT rechaza((SELECT 'No se puede suprimir el asiento ' || OLD.Asiento || ': lo generó ' ||
                 CASE WHEN r.AsiVencida = OLD.Asiento THEN 'el vencimiento'
                      WHEN r.AsiCobrada = OLD.Asiento THEN CASE WHEN r.Operacion < 3 THEN 'el cobro' ELSE 'el pago' END
                      ELSE 'el envío' END ||
                 ' de la remesa ' || r.RemesaID || ', que está en estado ''' ||
                 CASE WHEN r.FecVencida IS NOT NULL THEN 'Vencida'
                      WHEN r.FecCobrada IS NOT NULL THEN CASE WHEN r.Operacion < 3 THEN 'Cobrada' ELSE 'Pagada' END
                      WHEN r.FecEnviada IS NOT NULL THEN 'Enviada' ELSE 'Creada' END ||
                 '''. Los pasos de una remesa no se anulan: el asiento se queda con ella.'
    FROM Remesas r
   WHERE r.AsiCobrada = OLD.Asiento OR r.AsiVencida = OLD.Asiento OR r.AsiEnviada = OLD.Asiento
   LIMIT 1));
END;

-- A bill with a history in the portfolio is the portfolio's: its line goes
-- (with its invoice or entry, or in a re-save that rewrites them) only once
-- its states are undone.
CREATE TRIGGER Regla_Apuntes_Efecto BEFORE DELETE ON Apuntes
WHEN OLD.FPagoID IS NOT NULL AND EXISTS (SELECT 1 FROM Efectos WHERE ApunteID = OLD.ID)
BEGIN
  SELECT rechaza((SELECT 'No se puede suprimir el asiento ' || OLD.Asiento || ': su efecto de la cuenta ' || OLD.Cuenta ||
                 CASE WHEN r.RemesaID IS NOT NULL THEN ' pertenece a la remesa ' || r.RemesaID || ', ya enviada.'
                      ELSE ' pasó después al estado ''' ||
                           CASE WHEN e.Tipo = 2 AND e.NewEstadoID = 4 THEN 'Gestión de pago'
                                ELSE IFNULL(n.Nombre, e.NewEstadoID) END || '''' ||
                           CASE WHEN e.AsientoGen IS NULL THEN '' ELSE ' con el asiento ' || e.AsientoGen END ||
                           '. Anule antes en Cartera los estados del efecto.' END
    FROM Efectos e LEFT JOIN EstadoEfectos n ON n.EstadoEfectoID = e.NewEstadoID
    LEFT JOIN Remesas r ON r.RemesaID = OLD.RemesaID AND r.FecEnviada IS NOT NULL
   WHERE e.ApunteID = OLD.ID
   ORDER BY e.EfectoID DESC LIMIT 1));
END;

-- A line an entry settled (a collection, a payment, a merge) keeps that
-- settlement while the entry stands: neither a second entry settles it
-- again nor a hand un-ticks it. Deleting the entry opens it (the deletion
-- takes the entry's lines first).
CREATE TRIGGER Regla_Apuntes_Saldado BEFORE UPDATE OF Punteo, PunteoAsiento ON Apuntes
WHEN OLD.PunteoAsiento IS NOT NULL AND OLD.PunteoAsiento <> OLD.Asiento
 AND (NEW.Punteo = 0 OR NEW.PunteoAsiento IS NOT OLD.PunteoAsiento)
 AND EXISTS (SELECT 1 FROM Apuntes s WHERE s.Asiento = OLD.PunteoAsiento)
BEGIN
  SELECT rechaza('El apunte de la cuenta ' || OLD.Cuenta || ' del asiento ' || OLD.Asiento ||
                 ' ya está saldado por el asiento ' || OLD.PunteoAsiento ||
                 CASE WHEN NEW.Punteo <> 0 AND NEW.PunteoAsiento IS NOT NULL
                      THEN ': no se puede saldar otra vez.'
                      ELSE ': no se puede desmarcar mientras ese asiento exista.' END ||
                 ' Suprima antes el asiento ' || OLD.PunteoAsiento || '.');
END;

-- An invoice's cash-basis payments count in the returns only while it is
-- under the scheme: it leaves the scheme once they are deleted.
CREATE TRIGGER Regla_Facturas_CriterioCaja BEFORE UPDATE OF CriterioCaja ON Facturas
WHEN OLD.CriterioCaja <> 0 AND NEW.CriterioCaja = 0
 AND EXISTS (SELECT 1 FROM CriterioCaja WHERE AsientoFac = OLD.Asiento)
BEGIN
  SELECT rechaza('La factura ' || TRIM(IFNULL(OLD.NumDoc, '')) || ' del asiento ' || OLD.Asiento ||
                 ' incorpora pagos por criterio de caja, que deberán borrarse antes de quitarle el criterio de caja.');
END;

-- What the books use ------------------------------------------------------------
-- A VAT type, a label, a payment method or an account that invoices,
-- cash-basis payments or entries name is kept while they name it, and the
-- figures of a VAT type that place or price an amount in the books or a
-- return stay as they were when it was first used.

-- A used VAT type keeps its code, its kind, its rates, whether it is
-- deductible, self-charged or IGIC, and its tax key: the returns and books
-- read them from the type, so a change would restate periods already
-- declared. Its name, accounts, list flags, "En desuso" and on-line rates
-- stay free. The cheap comparisons go first: most changes touch none of them.
CREATE TRIGGER Regla_TiposIva_cambio BEFORE UPDATE ON TiposIva
WHEN (NEW.Codigo IS NOT OLD.Codigo OR NEW.Tipo IS NOT OLD.Tipo OR round(NEW.Iva, 2) IS NOT round(OLD.Iva, 2)
      OR round(NEW.Recargo, 2) IS NOT round(OLD.Recargo, 2) OR (NEW.Deducible <> 0) IS NOT (OLD.Deducible <> 0)
      OR (NEW.AutoRep <> 0) IS NOT (OLD.AutoRep <> 0) OR (NEW.EsIgic <> 0) IS NOT (OLD.EsIgic <> 0)
      OR NEW.ClaveHacienda IS NOT OLD.ClaveHacienda)
 AND (EXISTS (SELECT 1 FROM Facturas WHERE CodIva1 = OLD.Codigo OR CodIva2 = OLD.Codigo OR CodIva3 = OLD.Codigo)
      OR EXISTS (SELECT 1 FROM CriterioCaja WHERE CodIvaID = OLD.Codigo))
BEGIN
  SELECT rechaza('Existen facturas (' ||
                 (SELECT count(*) FROM Facturas WHERE CodIva1 = OLD.Codigo OR CodIva2 = OLD.Codigo OR CodIva3 = OLD.Codigo) ||
                 ') o pagos por criterio de caja (' || (SELECT count(*) FROM CriterioCaja WHERE CodIvaID = OLD.Codigo) ||
                 ') utilizando el tipo de IVA ' || OLD.Codigo || ': no se puede cambiar su código, si es soportado o ' ||
                 'repercutido, sus porcentajes de cuota y recargo, si es deducible, autorepercutido o IGIC, ni su ' ||
                 'clave de Hacienda, pues cambiarían las cifras de periodos ya declarados.' || char(13, 10, 13, 10) ||
                 'Cree un tipo de IVA nuevo con los valores nuevos y marque este como "En desuso".');
END;

CREATE TRIGGER Regla_TiposIva_borrado BEFORE DELETE ON TiposIva
WHEN EXISTS (SELECT 1 FROM Facturas WHERE CodIva1 = OLD.Codigo OR CodIva2 = OLD.Codigo OR CodIva3 = OLD.Codigo)
  OR EXISTS (SELECT 1 FROM CriterioCaja WHERE CodIvaID = OLD.Codigo)
BEGIN
  SELECT rechaza('No se puede suprimir el tipo de IVA ' || OLD.Codigo || ' (' || trim(ifnull(OLD.Nombre, '')) ||
                 '): lo usan facturas (' ||
                 (SELECT count(*) FROM Facturas WHERE CodIva1 = OLD.Codigo OR CodIva2 = OLD.Codigo OR CodIva3 = OLD.Codigo) ||
                 ') o pagos por criterio de caja (' || (SELECT count(*) FROM CriterioCaja WHERE CodIvaID = OLD.Codigo) ||
                 '). Márquelo como "En desuso" para que deje de ofrecerse.');
END;

-- Every label an entry carries is in the catalogue: one that entries carry
-- stays, a new name reaches the entries that carry the old one, and no
-- entry takes a label the catalogue lacks.
CREATE TRIGGER Regla_Etiquetas_borrado BEFORE DELETE ON Etiquetas
WHEN EXISTS (SELECT 1 FROM ApuntesEtiquetas WHERE Etiqueta = OLD.Nombre)
BEGIN
  SELECT rechaza('La etiqueta ' || OLD.Nombre || ' ya ha sido usada en ' || n ||
                 CASE WHEN n = 1 THEN ' asiento' ELSE ' asientos' END || ', imposible de borrar.')
    FROM (SELECT count(*) AS n FROM ApuntesEtiquetas WHERE Etiqueta = OLD.Nombre);
END;

CREATE TRIGGER Regla_Etiquetas_renombre AFTER UPDATE OF Nombre ON Etiquetas
WHEN NEW.Nombre IS NOT OLD.Nombre
BEGIN
  UPDATE ApuntesEtiquetas SET Etiqueta = NEW.Nombre WHERE Etiqueta = OLD.Nombre;
END;

CREATE TRIGGER Regla_ApuntesEtiquetas_alta BEFORE INSERT ON ApuntesEtiquetas
WHEN NOT EXISTS (SELECT 1 FROM Etiquetas WHERE Nombre = NEW.Etiqueta)
BEGIN
  SELECT rechaza('Etiqueta inexistente: ' || ifnull(NEW.Etiqueta, '') || ' (asiento ' || NEW.Asiento ||
                 '). Añádala antes al catálogo de etiquetas.');
END;

CREATE TRIGGER Regla_ApuntesEtiquetas_cambio BEFORE UPDATE OF Etiqueta ON ApuntesEtiquetas
WHEN NEW.Etiqueta IS NOT OLD.Etiqueta AND NOT EXISTS (SELECT 1 FROM Etiquetas WHERE Nombre = NEW.Etiqueta)
BEGIN
  SELECT rechaza('Etiqueta inexistente: ' || ifnull(NEW.Etiqueta, '') || ' (asiento ' || NEW.Asiento ||
                 '). Añádala antes al catálogo de etiquetas.');
END;

-- A payment method that invoices, journal lines (the portfolio's bills) or
-- cash-basis payments name keeps its code: they are read through it.
CREATE TRIGGER Regla_FormasDePago_borrado BEFORE DELETE ON FormasDePago
WHEN EXISTS (SELECT 1 FROM Facturas WHERE FPagoID = OLD.FPagoID)
  OR EXISTS (SELECT 1 FROM Apuntes WHERE FPagoID = OLD.FPagoID)
  OR EXISTS (SELECT 1 FROM CriterioCaja WHERE FPagoID = OLD.FPagoID)
BEGIN
  SELECT rechaza('No se puede suprimir la forma de pago ' || OLD.FPagoID || ' (' || trim(ifnull(OLD.Nombre, '')) ||
                 '): la usan facturas (' || (SELECT count(*) FROM Facturas WHERE FPagoID = OLD.FPagoID) ||
                 '), apuntes o efectos de cartera (' || (SELECT count(*) FROM Apuntes WHERE FPagoID = OLD.FPagoID) ||
                 ') y pagos por criterio de caja (' ||
                 (SELECT count(*) FROM CriterioCaja WHERE FPagoID = OLD.FPagoID) || ').');
END;

CREATE TRIGGER Regla_FormasDePago_codigo BEFORE UPDATE OF FPagoID ON FormasDePago
WHEN NEW.FPagoID IS NOT OLD.FPagoID
 AND (EXISTS (SELECT 1 FROM Facturas WHERE FPagoID = OLD.FPagoID)
      OR EXISTS (SELECT 1 FROM Apuntes WHERE FPagoID = OLD.FPagoID)
      OR EXISTS (SELECT 1 FROM CriterioCaja WHERE FPagoID = OLD.FPagoID))
BEGIN
  SELECT rechaza('No se puede cambiar el código de la forma de pago ' || OLD.FPagoID ||
                 ': la usan facturas, apuntes o efectos de cartera, o pagos por criterio de caja.');
END;

-- An account that journal lines or invoices name keeps its code.
CREATE TRIGGER Regla_Cuentas_borrado BEFORE DELETE ON Cuentas
WHEN EXISTS (SELECT 1 FROM Apuntes WHERE Cuenta = OLD.Codigo)
  OR EXISTS (SELECT 1 FROM Facturas WHERE CtaSujeto = OLD.Codigo OR TrasCta1 = OLD.Codigo OR TrasCta2 = OLD.Codigo
                                       OR TrasCta3 = OLD.Codigo OR CtaDirect = OLD.Codigo)
BEGIN
  SELECT rechaza(CASE WHEN EXISTS (SELECT 1 FROM Apuntes WHERE Cuenta = OLD.Codigo)
                      THEN 'Cuenta ' || OLD.Codigo || ' con movimientos. No se puede borrar.'
                      ELSE 'Cuenta ' || OLD.Codigo || ' utilizada por facturas (' ||
                           (SELECT count(*) FROM Facturas WHERE CtaSujeto = OLD.Codigo OR TrasCta1 = OLD.Codigo
                                   OR TrasCta2 = OLD.Codigo OR TrasCta3 = OLD.Codigo OR CtaDirect = OLD.Codigo) ||
                           '). No se puede borrar.' END);
END;

CREATE TRIGGER Regla_Cuentas_codigo BEFORE UPDATE OF Codigo ON Cuentas
WHEN NEW.Codigo IS NOT OLD.Codigo
 AND (EXISTS (SELECT 1 FROM Apuntes WHERE Cuenta = OLD.Codigo)
      OR EXISTS (SELECT 1 FROM Facturas WHERE CtaSujeto = OLD.Codigo OR TrasCta1 = OLD.Codigo
                                           OR TrasCta2 = OLD.Codigo OR TrasCta3 = OLD.Codigo OR CtaDirect = OLD.Codigo))
BEGIN
  SELECT rechaza('No se puede cambiar el código de la cuenta ' || OLD.Codigo ||
                 ': la usan apuntes o facturas. Use la reasignación de movimientos.');
END;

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
