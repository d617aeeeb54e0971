-- The rules of the books the server keeps itself, as the company file's
-- triggers of ../reglas.sql keep them: the same rules, each on the company
-- of the row. A trigger refuses with the rules' own error number (30100)
-- and a sentence in Spanish naming what stands in the way. Whole companies
-- moving (@tallyra_sin_saldos, see rutinas.sql) are no change to their books.

SET SESSION sql_mode = 'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION,ANSI_QUOTES,PIPES_AS_CONCAT,NO_BACKSLASH_ESCAPES';

DELIMITER //

-- What the books use --------------------------------------------------------------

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
      SET m = CONCAT('Existen facturas (', nf, ') o pagos por criterio de caja (', np,
                     ') utilizando el tipo de IVA ', OLD.Codigo, ': no se puede cambiar su código, si es soportado o ',
                     'repercutido, sus porcentajes de cuota y recargo, si es deducible, autorepercutido o IGIC, ni su ',
                     'clave de Hacienda, pues cambiarían las cifras de periodos ya declarados.', CHAR(13, 10, 13, 10),
                     'Cree un tipo de IVA nuevo con los valores nuevos y marque este como "En desuso".');
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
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
      SET m = CONCAT('No se puede suprimir el tipo de IVA ', OLD.Codigo, ' (', TRIM(IFNULL(OLD.Nombre, '')),
                     '): lo usan facturas (', nf, ') o pagos por criterio de caja (', np,
                     '). Márquelo como "En desuso" para que deje de ofrecerse.');
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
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
      SET m = CONCAT('La etiqueta ', OLD.Nombre, ' ya ha sido usada en ', n, IF(n = 1, ' asiento', ' asientos'),
                     ', imposible de borrar.');
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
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
    SET m = CONCAT('Etiqueta inexistente: ', IFNULL(NEW.Etiqueta, ''), ' (asiento ', NEW.Asiento,
                   '). Añádala antes al catálogo de etiquetas.');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_ApuntesEtiquetas_cambio BEFORE UPDATE ON emp_ApuntesEtiquetas FOR EACH ROW
BEGIN
  DECLARE m VARCHAR(512);
  IF @tallyra_sin_saldos IS NULL AND NOT (NEW.Etiqueta <=> OLD.Etiqueta)
     AND NOT EXISTS (SELECT 1 FROM emp_Etiquetas WHERE Empresa = NEW.Empresa AND Nombre = NEW.Etiqueta) THEN
    SET m = CONCAT('Etiqueta inexistente: ', IFNULL(NEW.Etiqueta, ''), ' (asiento ', NEW.Asiento,
                   '). Añádala antes al catálogo de etiquetas.');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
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
      SET m = CONCAT('No se puede suprimir la forma de pago ', OLD.FPagoID, ' (', TRIM(IFNULL(OLD.Nombre, '')),
                     '): la usan facturas (', nf, '), apuntes o efectos de cartera (', na,
                     ') y pagos por criterio de caja (', np, ').');
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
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
    SET m = CONCAT('No se puede cambiar el código de la forma de pago ', OLD.FPagoID,
                   ': la usan facturas, apuntes o efectos de cartera, o pagos por criterio de caja.');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
  END IF;
END //

CREATE OR REPLACE TRIGGER Regla_Cuentas_borrado BEFORE DELETE ON emp_Cuentas FOR EACH ROW
BEGIN
  DECLARE nf INT;
  DECLARE m VARCHAR(512);
  IF @tallyra_sin_saldos IS NULL THEN
    IF EXISTS (SELECT 1 FROM emp_Apuntes WHERE Empresa = OLD.Empresa AND Cuenta = OLD.Codigo) THEN
      SET m = CONCAT('Cuenta ', OLD.Codigo, ' con movimientos. No se puede borrar.');
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
    END IF;
    SELECT COUNT(*) INTO nf FROM emp_Facturas
     WHERE Empresa = OLD.Empresa AND (CtaSujeto = OLD.Codigo OR TrasCta1 = OLD.Codigo OR TrasCta2 = OLD.Codigo
                                      OR TrasCta3 = OLD.Codigo OR CtaDirect = OLD.Codigo);
    IF nf > 0 THEN
      SET m = CONCAT('Cuenta ', OLD.Codigo, ' utilizada por facturas (', nf, '). No se puede borrar.');
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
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
    SET m = CONCAT('No se puede cambiar el código de la cuenta ', OLD.Codigo,
                   ': la usan apuntes o facturas. Use la reasignación de movimientos.');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = m, MYSQL_ERRNO = 30100;
  END IF;
END //

DELIMITER ;
