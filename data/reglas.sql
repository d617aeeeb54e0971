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
