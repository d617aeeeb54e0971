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
