-- Functions, triggers and procedures of the server database (see esquema.sql).
--
-- The session's company: the program sets @tallyra_empresa when it opens a
-- company (NULL when none is open); the views show that company's rows and
-- the triggers below give a new row that company when its writer names none.
-- Inside the company routines @tallyra_sin_saldos stops the balance triggers
-- while whole companies move, whose balances move with them.

SET SESSION sql_mode = 'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION,ANSI_QUOTES,PIPES_AS_CONCAT,NO_BACKSLASH_ESCAPES';

DELIMITER //

CREATE FUNCTION EmpresaActiva() RETURNS INT DETERMINISTIC NO SQL
RETURN @tallyra_empresa //

-- The code of the next user of a company.
CREATE FUNCTION GetSiguienteUsuario(pEmpresa INT) RETURNS INT READS SQL DATA
BEGIN
  DECLARE n INT;
  SELECT COALESCE(MAX(CAST(Codigo AS UNSIGNED)), 0) + 1 INTO n FROM emp_Usuarios WHERE Empresa = pEmpresa;
  RETURN n;
END //

-- A row written through a view belongs to the session's company.
CREATE TRIGGER emp_Apuntes_Empresa BEFORE INSERT ON emp_Apuntes FOR EACH ROW
BEGIN
  IF NEW.Empresa IS NULL THEN SET NEW.Empresa = EmpresaActiva(); END IF;
END //

CREATE TRIGGER emp_Cierres_Empresa BEFORE INSERT ON emp_Cierres FOR EACH ROW
BEGIN
  IF NEW.Empresa IS NULL THEN SET NEW.Empresa = EmpresaActiva(); END IF;
END //

CREATE TRIGGER emp_ApuntesEtiquetas_Empresa BEFORE INSERT ON emp_ApuntesEtiquetas FOR EACH ROW
BEGIN
  IF NEW.Empresa IS NULL THEN SET NEW.Empresa = EmpresaActiva(); END IF;
END //

CREATE TRIGGER emp_Etiquetas_Empresa BEFORE INSERT ON emp_Etiquetas FOR EACH ROW
BEGIN
  IF NEW.Empresa IS NULL THEN SET NEW.Empresa = EmpresaActiva(); END IF;
END //

CREATE TRIGGER emp_Notas_Empresa BEFORE INSERT ON emp_Notas FOR EACH ROW
BEGIN
  IF NEW.Empresa IS NULL THEN SET NEW.Empresa = EmpresaActiva(); END IF;
END //

CREATE TRIGGER emp_Saldos_Empresa BEFORE INSERT ON emp_Saldos FOR EACH ROW
BEGIN
  IF NEW.Empresa IS NULL THEN SET NEW.Empresa = EmpresaActiva(); END IF;
END //

CREATE TRIGGER emp_Cuentas_Empresa BEFORE INSERT ON emp_Cuentas FOR EACH ROW
BEGIN
  IF NEW.Empresa IS NULL THEN SET NEW.Empresa = EmpresaActiva(); END IF;
END //

CREATE TRIGGER emp_CtasAgrup_Empresa BEFORE INSERT ON emp_CtasAgrup FOR EACH ROW
BEGIN
  IF NEW.Empresa IS NULL THEN SET NEW.Empresa = EmpresaActiva(); END IF;
END //

CREATE TRIGGER emp_Diarios_Empresa BEFORE INSERT ON emp_Diarios FOR EACH ROW
BEGIN
  IF NEW.Empresa IS NULL THEN SET NEW.Empresa = EmpresaActiva(); END IF;
END //

CREATE TRIGGER emp_Conceptos_Empresa BEFORE INSERT ON emp_Conceptos FOR EACH ROW
BEGIN
  IF NEW.Empresa IS NULL THEN SET NEW.Empresa = EmpresaActiva(); END IF;
END //

CREATE TRIGGER emp_Usuarios_Empresa BEFORE INSERT ON emp_Usuarios FOR EACH ROW
BEGIN
  IF NEW.Empresa IS NULL THEN SET NEW.Empresa = EmpresaActiva(); END IF;
END //

CREATE TRIGGER emp_Terceros_Empresa BEFORE INSERT ON emp_Terceros FOR EACH ROW
BEGIN
  IF NEW.Empresa IS NULL THEN SET NEW.Empresa = EmpresaActiva(); END IF;
END //

CREATE TRIGGER emp_TiposIva_Empresa BEFORE INSERT ON emp_TiposIva FOR EACH ROW
BEGIN
  IF NEW.Empresa IS NULL THEN SET NEW.Empresa = EmpresaActiva(); END IF;
END //

CREATE TRIGGER emp_FormasDePago_Empresa BEFORE INSERT ON emp_FormasDePago FOR EACH ROW
BEGIN
  IF NEW.Empresa IS NULL THEN SET NEW.Empresa = EmpresaActiva(); END IF;
END //

CREATE TRIGGER emp_Facturas_Empresa BEFORE INSERT ON emp_Facturas FOR EACH ROW
BEGIN
  IF NEW.Empresa IS NULL THEN SET NEW.Empresa = EmpresaActiva(); END IF;
END //

CREATE TRIGGER emp_CriterioCaja_Empresa BEFORE INSERT ON emp_CriterioCaja FOR EACH ROW
BEGIN
  IF NEW.Empresa IS NULL THEN SET NEW.Empresa = EmpresaActiva(); END IF;
END //

CREATE TRIGGER emp_Retenciones_Empresa BEFORE INSERT ON emp_Retenciones FOR EACH ROW
BEGIN
  IF NEW.Empresa IS NULL THEN SET NEW.Empresa = EmpresaActiva(); END IF;
END //

CREATE TRIGGER emp_Efectos_Empresa BEFORE INSERT ON emp_Efectos FOR EACH ROW
BEGIN
  IF NEW.Empresa IS NULL THEN SET NEW.Empresa = EmpresaActiva(); END IF;
END //

CREATE TRIGGER emp_Remesas_Empresa BEFORE INSERT ON emp_Remesas FOR EACH ROW
BEGIN
  IF NEW.Empresa IS NULL THEN SET NEW.Empresa = EmpresaActiva(); END IF;
END //

CREATE TRIGGER emp_Bancos_Empresa BEFORE INSERT ON emp_Bancos FOR EACH ROW
BEGIN
  IF NEW.Empresa IS NULL THEN SET NEW.Empresa = EmpresaActiva(); END IF;
END //

CREATE TRIGGER emp_BancosAuto_Empresa BEFORE INSERT ON emp_BancosAuto FOR EACH ROW
BEGIN
  IF NEW.Empresa IS NULL THEN SET NEW.Empresa = EmpresaActiva(); END IF;
END //

CREATE TRIGGER emp_Activos_Empresa BEFORE INSERT ON emp_Activos FOR EACH ROW
BEGIN
  IF NEW.Empresa IS NULL THEN SET NEW.Empresa = EmpresaActiva(); END IF;
END //

CREATE TRIGGER emp_ActivosApuntes_Empresa BEFORE INSERT ON emp_ActivosApuntes FOR EACH ROW
BEGIN
  IF NEW.Empresa IS NULL THEN SET NEW.Empresa = EmpresaActiva(); END IF;
END //

CREATE TRIGGER emp_ActivosTipo_Empresa BEFORE INSERT ON emp_ActivosTipo FOR EACH ROW
BEGIN
  IF NEW.Empresa IS NULL THEN SET NEW.Empresa = EmpresaActiva(); END IF;
END //

CREATE TRIGGER emp_BalanceNormal_Empresa BEFORE INSERT ON emp_BalanceNormal FOR EACH ROW
BEGIN
  IF NEW.Empresa IS NULL THEN SET NEW.Empresa = EmpresaActiva(); END IF;
END //

CREATE TRIGGER emp_BalanceAbreviado_Empresa BEFORE INSERT ON emp_BalanceAbreviado FOR EACH ROW
BEGIN
  IF NEW.Empresa IS NULL THEN SET NEW.Empresa = EmpresaActiva(); END IF;
END //

CREATE TRIGGER emp_BalancePyme_Empresa BEFORE INSERT ON emp_BalancePyme FOR EACH ROW
BEGIN
  IF NEW.Empresa IS NULL THEN SET NEW.Empresa = EmpresaActiva(); END IF;
END //

CREATE TRIGGER emp_PygNormal_Empresa BEFORE INSERT ON emp_PygNormal FOR EACH ROW
BEGIN
  IF NEW.Empresa IS NULL THEN SET NEW.Empresa = EmpresaActiva(); END IF;
END //

CREATE TRIGGER emp_PygAbreviado_Empresa BEFORE INSERT ON emp_PygAbreviado FOR EACH ROW
BEGIN
  IF NEW.Empresa IS NULL THEN SET NEW.Empresa = EmpresaActiva(); END IF;
END //

CREATE TRIGGER emp_PygPyme_Empresa BEFORE INSERT ON emp_PygPyme FOR EACH ROW
BEGIN
  IF NEW.Empresa IS NULL THEN SET NEW.Empresa = EmpresaActiva(); END IF;
END //

CREATE TRIGGER emp_ConsultasAnaliticas_Empresa BEFORE INSERT ON emp_ConsultasAnaliticas FOR EACH ROW
BEGIN
  IF NEW.Empresa IS NULL THEN SET NEW.Empresa = EmpresaActiva(); END IF;
END //

CREATE TRIGGER emp_Modelos_Empresa BEFORE INSERT ON emp_Modelos FOR EACH ROW
BEGIN
  IF NEW.Empresa IS NULL THEN SET NEW.Empresa = EmpresaActiva(); END IF;
END //

CREATE TRIGGER emp_ModelosCampos_Empresa BEFORE INSERT ON emp_ModelosCampos FOR EACH ROW
BEGIN
  IF NEW.Empresa IS NULL THEN SET NEW.Empresa = EmpresaActiva(); END IF;
END //

CREATE TRIGGER emp_ModelosHistorico_Empresa BEFORE INSERT ON emp_ModelosHistorico FOR EACH ROW
BEGIN
  IF NEW.Empresa IS NULL THEN SET NEW.Empresa = EmpresaActiva(); END IF;
END //

CREATE TRIGGER emp_Config_Empresa BEFORE INSERT ON emp_Config FOR EACH ROW
BEGIN
  IF NEW.Empresa IS NULL THEN SET NEW.Empresa = EmpresaActiva(); END IF;
END //

-- Balances: for every company, account, year and month of Fecha and journal
-- with journal lines, emp_Saldos holds one row with the sums of the "D" and
-- of the "H" amounts (exact decimals, so taking a line away leaves no
-- residue). A row whose lines were all deleted stays with zero sums.
CREATE TRIGGER emp_Apuntes_Saldos_Alta AFTER INSERT ON emp_Apuntes FOR EACH ROW
BEGIN
  IF @tallyra_sin_saldos IS NULL AND NEW.Fecha IS NOT NULL AND NEW.Tipo IN ('D', 'H') THEN
    INSERT INTO emp_Saldos (Empresa, Cuenta, Periodo, Mes, Diario, Debe, Haber)
    VALUES (NEW.Empresa, NEW.Cuenta, YEAR(NEW.Fecha), MONTH(NEW.Fecha), NEW.Diario,
            IF(NEW.Tipo = 'D', NEW.Importe, 0), IF(NEW.Tipo = 'H', NEW.Importe, 0))
    ON DUPLICATE KEY UPDATE Debe = Debe + IF(NEW.Tipo = 'D', NEW.Importe, 0),
                            Haber = Haber + IF(NEW.Tipo = 'H', NEW.Importe, 0);
  END IF;
END //

CREATE TRIGGER emp_Apuntes_Saldos_Baja AFTER DELETE ON emp_Apuntes FOR EACH ROW
BEGIN
  IF @tallyra_sin_saldos IS NULL AND OLD.Fecha IS NOT NULL AND OLD.Tipo IN ('D', 'H') THEN
    UPDATE emp_Saldos
    SET Debe = Debe - IF(OLD.Tipo = 'D', OLD.Importe, 0), Haber = Haber - IF(OLD.Tipo = 'H', OLD.Importe, 0)
    WHERE Empresa = OLD.Empresa AND Cuenta = OLD.Cuenta AND Periodo = YEAR(OLD.Fecha)
      AND Mes = MONTH(OLD.Fecha) AND Diario = OLD.Diario;
  END IF;
END //

-- An update takes the old line out and puts the new one in, so a change of
-- account, date, journal, side or amount moves the amount between rows.
CREATE TRIGGER emp_Apuntes_Saldos_Cambio AFTER UPDATE ON emp_Apuntes FOR EACH ROW
BEGIN
  IF @tallyra_sin_saldos IS NULL AND NOT (OLD.Empresa <=> NEW.Empresa AND OLD.Cuenta <=> NEW.Cuenta
      AND OLD.Fecha <=> NEW.Fecha AND OLD.Diario <=> NEW.Diario AND OLD.Tipo <=> NEW.Tipo
      AND OLD.Importe <=> NEW.Importe) THEN
    IF OLD.Fecha IS NOT NULL AND OLD.Tipo IN ('D', 'H') THEN
      UPDATE emp_Saldos
      SET Debe = Debe - IF(OLD.Tipo = 'D', OLD.Importe, 0), Haber = Haber - IF(OLD.Tipo = 'H', OLD.Importe, 0)
      WHERE Empresa = OLD.Empresa AND Cuenta = OLD.Cuenta AND Periodo = YEAR(OLD.Fecha)
        AND Mes = MONTH(OLD.Fecha) AND Diario = OLD.Diario;
    END IF;
    IF NEW.Fecha IS NOT NULL AND NEW.Tipo IN ('D', 'H') THEN
      INSERT INTO emp_Saldos (Empresa, Cuenta, Periodo, Mes, Diario, Debe, Haber)
      VALUES (NEW.Empresa, NEW.Cuenta, YEAR(NEW.Fecha), MONTH(NEW.Fecha), NEW.Diario,
              IF(NEW.Tipo = 'D', NEW.Importe, 0), IF(NEW.Tipo = 'H', NEW.Importe, 0))
      ON DUPLICATE KEY UPDATE Debe = Debe + IF(NEW.Tipo = 'D', NEW.Importe, 0),
                              Haber = Haber + IF(NEW.Tipo = 'H', NEW.Importe, 0);
    END IF;
  END IF;
END //

-- A company's balances computed again from its journal lines.
CREATE PROCEDURE RegeneraSaldos(IN pEmpresa INT)
BEGIN
  DELETE FROM emp_Saldos WHERE Empresa = pEmpresa;
  INSERT INTO emp_Saldos (Empresa, Cuenta, Periodo, Mes, Diario, Debe, Haber)
  SELECT Empresa, Cuenta, YEAR(Fecha), MONTH(Fecha), Diario,
         SUM(IF(Tipo = 'D', Importe, 0)), SUM(IF(Tipo = 'H', Importe, 0))
  FROM emp_Apuntes WHERE Empresa = pEmpresa AND Fecha IS NOT NULL AND Tipo IN ('D', 'H')
  GROUP BY Empresa, Cuenta, YEAR(Fecha), MONTH(Fecha), Diario;
END //

-- One company table's rows of company pDe copied as company pA. The table
-- names come from the server's own catalogue or were checked against it.
CREATE PROCEDURE CopiaTabla(IN pTabla VARCHAR(64), IN pDe INT, IN pA INT)
BEGIN
  DROP TEMPORARY TABLE IF EXISTS tallyra_copia;
  SET @tallyra_sql = CONCAT('CREATE TEMPORARY TABLE tallyra_copia AS SELECT * FROM `', pTabla,
                            '` WHERE Empresa = ', pDe);
  PREPARE s FROM @tallyra_sql;
  EXECUTE s;
  DEALLOCATE PREPARE s;
  UPDATE tallyra_copia SET Empresa = pA;
  SET @tallyra_sql = CONCAT('INSERT INTO `', pTabla, '` SELECT * FROM tallyra_copia');
  PREPARE s FROM @tallyra_sql;
  EXECUTE s;
  DEALLOCATE PREPARE s;
  DROP TEMPORARY TABLE tallyra_copia;
END //

-- Runs a statement on every company table, the table's name in place of
-- the "{t}" of the text (pTodas: also Config and Usuarios).
CREATE PROCEDURE CadaTabla(IN pTexto VARCHAR(500), IN pTodas BOOLEAN)
BEGIN
  DECLARE fin BOOLEAN DEFAULT FALSE;
  DECLARE t VARCHAR(64);
  DECLARE c CURSOR FOR
    SELECT TABLE_NAME FROM information_schema.TABLES
    WHERE TABLE_SCHEMA = DATABASE() AND TABLE_TYPE = 'BASE TABLE' AND TABLE_NAME LIKE 'emp|_%' ESCAPE '|'
    ORDER BY TABLE_NAME;
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET fin = TRUE;
  OPEN c;
  tablas: LOOP
    FETCH c INTO t;
    IF fin THEN
      LEAVE tablas;
    END IF;
    IF pTodas OR t NOT IN ('emp_Config', 'emp_Usuarios') THEN
      SET @tallyra_sql = REPLACE(pTexto, '{t}', t);
      PREPARE s FROM @tallyra_sql;
      EXECUTE s;
      DEALLOCATE PREPARE s;
    END IF;
  END LOOP;
  CLOSE c;
END //

-- Every company table's rows of company pDe copied as company pA.
CREATE PROCEDURE CopiaEmpresa(IN pDe INT, IN pA INT, IN pTodas BOOLEAN)
BEGIN
  DECLARE fin BOOLEAN DEFAULT FALSE;
  DECLARE t VARCHAR(64);
  DECLARE c CURSOR FOR
    SELECT TABLE_NAME FROM information_schema.TABLES
    WHERE TABLE_SCHEMA = DATABASE() AND TABLE_TYPE = 'BASE TABLE' AND TABLE_NAME LIKE 'emp|_%' ESCAPE '|'
    ORDER BY TABLE_NAME;
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET fin = TRUE;
  OPEN c;
  tablas: LOOP
    FETCH c INTO t;
    IF fin THEN
      LEAVE tablas;
    END IF;
    IF pTodas OR t NOT IN ('emp_Config', 'emp_Usuarios') THEN
      CALL CopiaTabla(t, pDe, pA);
    END IF;
  END LOOP;
  CLOSE c;
END //

-- The next free company code, its rows locked until the caller's transaction ends.
CREATE PROCEDURE SiguienteEmpresa(OUT pCodigo INT)
BEGIN
  SELECT COALESCE(MAX(Empresa), 0) + 1 INTO pCodigo FROM emp_Config FOR UPDATE;
  IF pCodigo < 1 THEN
    SET pCodigo = 1;
  END IF;
END //

-- A new company (code 0 or NULL: the next free one) with the defaults of
-- company 0 and its configuration row.
CREATE PROCEDURE CrearEmpresa(INOUT pCodigo INT, IN pVersion INT)
BEGIN
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    SET @tallyra_sin_saldos = NULL;
    RESIGNAL;
  END;
  IF pCodigo IS NULL OR pCodigo <= 0 THEN
    CALL SiguienteEmpresa(pCodigo);
  ELSEIF EXISTS (SELECT 1 FROM emp_Config WHERE Empresa = pCodigo FOR UPDATE) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'La empresa ya existe';
  END IF;
  SET @tallyra_sin_saldos = 1;
  CALL CopiaEmpresa(0, pCodigo, FALSE);
  INSERT INTO emp_Config (Empresa, Version, TipPyG, TipBalSit) VALUES (pCodigo, pVersion, 3, 3);
  SET @tallyra_sin_saldos = NULL;
END //

-- Every row of a company goes (the defaults of company 0 never do).
CREATE PROCEDURE DestruirEmpresa(IN pCodigo INT)
BEGIN
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    SET @tallyra_sin_saldos = NULL;
    RESIGNAL;
  END;
  IF pCodigo IS NULL OR pCodigo = 0 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Los valores por defecto no se pueden destruir';
  END IF;
  SET @tallyra_sin_saldos = 1;
  CALL CadaTabla(CONCAT('DELETE FROM `{t}` WHERE Empresa = ', pCodigo), TRUE);
  SET @tallyra_sin_saldos = NULL;
END //

-- A copy of a whole company under a new code (0 or NULL: the next free one).
CREATE PROCEDURE CopiarEmpresa(IN pDe INT, INOUT pA INT)
BEGIN
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    SET @tallyra_sin_saldos = NULL;
    RESIGNAL;
  END;
  IF NOT EXISTS (SELECT 1 FROM emp_Config WHERE Empresa = pDe) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'No se encontró la empresa';
  END IF;
  IF pA IS NULL OR pA <= 0 THEN
    CALL SiguienteEmpresa(pA);
  ELSEIF EXISTS (SELECT 1 FROM emp_Config WHERE Empresa = pA FOR UPDATE) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'La empresa ya existe';
  END IF;
  SET @tallyra_sin_saldos = 1;
  CALL CopiaEmpresa(pDe, pA, TRUE);
  SET @tallyra_sin_saldos = NULL;
END //

-- A company takes another code (0 or NULL: the next free one); a company
-- that had that code is replaced.
CREATE PROCEDURE RenombrarEmpresa(IN pDe INT, INOUT pA INT)
BEGIN
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    SET @tallyra_sin_saldos = NULL;
    RESIGNAL;
  END;
  IF pA IS NULL OR pA <= 0 THEN
    CALL SiguienteEmpresa(pA);
  ELSEIF pA <> pDe THEN
    CALL DestruirEmpresa(pA);
  END IF;
  IF pA <> pDe THEN
    SET @tallyra_sin_saldos = 1;
    CALL CadaTabla(CONCAT('UPDATE `{t}` SET Empresa = ', pA, ' WHERE Empresa = ', pDe), TRUE);
    SET @tallyra_sin_saldos = NULL;
  END IF;
END //

-- The company table of a catalogue whose rows are the defaults for new
-- companies: "emp_" + its name, for the catalogues the program's pages make
-- defaults of (a list allowed, not one refused: a table of another kind, a
-- company's own records or states the program reads by number, is no
-- default).
CREATE FUNCTION TablaDefecto(pTabla VARCHAR(64)) RETURNS VARCHAR(70) READS SQL DATA
BEGIN
  DECLARE t VARCHAR(70) DEFAULT CONCAT('emp_', pTabla);
  IF pTabla IS NULL OR BINARY pTabla NOT IN ('Cuentas', 'CtasAgrup', 'TiposIva', 'Diarios', 'Conceptos', 'Etiquetas',
      'FormasDePago', 'ActivosTipo', 'ConceptosBancarios', 'Modelos', 'ModelosCampos', 'BalanceNormal',
      'BalanceAbreviado', 'BalancePyme', 'PygNormal', 'PygAbreviado', 'PygPyme') OR NOT EXISTS (
      SELECT 1 FROM information_schema.TABLES
      WHERE TABLE_SCHEMA = DATABASE() AND TABLE_TYPE = 'BASE TABLE' AND TABLE_NAME = t) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'No es una tabla de valores por defecto';
  END IF;
  RETURN t;
END //

-- A company's rows of a table become the defaults for new companies.
CREATE PROCEDURE EstablecerDefecto(IN pEmpresa INT, IN pTabla VARCHAR(64))
BEGIN
  DECLARE t VARCHAR(70) DEFAULT TablaDefecto(pTabla);
  SET @tallyra_sql = CONCAT('DELETE FROM `', t, '` WHERE Empresa = 0');
  PREPARE s FROM @tallyra_sql;
  EXECUTE s;
  DEALLOCATE PREPARE s;
  CALL CopiaTabla(t, pEmpresa, 0);
END //

-- The defaults of a table put back into a company: the company's rows the
-- defaults lack go, those of the defaults' keys take the defaults' values,
-- and the defaults the company lacks come in. Each row meets the rules of
-- the books, so a default that would remove or change what the company's
-- books use refuses the whole, naming it. A table without a key of its own
-- is replaced whole.
CREATE PROCEDURE RestaurarDefecto(IN pEmpresa INT, IN pTabla VARCHAR(64))
BEGIN
  DECLARE t VARCHAR(70) DEFAULT TablaDefecto(pTabla);
  DECLARE iguales, asigna, columnas, desde TEXT;
  IF pEmpresa IS NULL OR pEmpresa = 0 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Los valores por defecto no se restauran sobre sí mismos';
  END IF;
  SELECT GROUP_CONCAT(CONCAT('c.`', COLUMN_NAME, '` = d.`', COLUMN_NAME, '`') ORDER BY ORDINAL_POSITION SEPARATOR ' AND ')
    INTO iguales FROM information_schema.KEY_COLUMN_USAGE
   WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = t AND CONSTRAINT_NAME = 'PRIMARY' AND COLUMN_NAME <> 'Empresa';
  IF iguales IS NULL THEN
    SET @tallyra_sql = CONCAT('DELETE FROM `', t, '` WHERE Empresa = ', pEmpresa);
    PREPARE s FROM @tallyra_sql;
    EXECUTE s;
    DEALLOCATE PREPARE s;
    CALL CopiaTabla(t, 0, pEmpresa);
  ELSE
    SELECT GROUP_CONCAT(CONCAT('c.`', COLUMN_NAME, '` = d.`', COLUMN_NAME, '`') ORDER BY ORDINAL_POSITION SEPARATOR ', '),
           GROUP_CONCAT(CONCAT('`', COLUMN_NAME, '`') ORDER BY ORDINAL_POSITION SEPARATOR ', '),
           GROUP_CONCAT(CONCAT('d.`', COLUMN_NAME, '`') ORDER BY ORDINAL_POSITION SEPARATOR ', ')
      INTO asigna, columnas, desde FROM information_schema.COLUMNS
     WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = t AND COLUMN_NAME <> 'Empresa';
    SET @tallyra_sql = CONCAT('DELETE c FROM `', t, '` c LEFT JOIN `', t, '` d ON d.Empresa = 0 AND ', iguales,
                              ' WHERE c.Empresa = ', pEmpresa, ' AND d.Empresa IS NULL');
    PREPARE s FROM @tallyra_sql;
    EXECUTE s;
    DEALLOCATE PREPARE s;
    SET @tallyra_sql = CONCAT('UPDATE `', t, '` c JOIN `', t, '` d ON d.Empresa = 0 AND ', iguales, ' SET ', asigna,
                              ' WHERE c.Empresa = ', pEmpresa);
    PREPARE s FROM @tallyra_sql;
    EXECUTE s;
    DEALLOCATE PREPARE s;
    SET @tallyra_sql = CONCAT('INSERT INTO `', t, '` (Empresa, ', columnas, ') SELECT ', pEmpresa, ', ', desde,
                              ' FROM `', t, '` d WHERE d.Empresa = 0 AND NOT EXISTS (SELECT 1 FROM `', t,
                              '` c WHERE c.Empresa = ', pEmpresa, ' AND ', iguales, ')');
    PREPARE s FROM @tallyra_sql;
    EXECUTE s;
    DEALLOCATE PREPARE s;
  END IF;
END //

-- The date functions of a company file, where a date in figures is a day
-- number (0 is 1899-12-30; -2415019, the empty date). The program keeps its
-- date format (runs of d, m and y) in @tallyra_formato_fecha and the first
-- year of the two-digit years in @tallyra_epoca.

-- A date of its digit groups, NULL unless they are digits making a date.
CREATE FUNCTION FechaDePartes(pAnio VARCHAR(4), pMes VARCHAR(2), pDia VARCHAR(2)) RETURNS DATE DETERMINISTIC NO SQL
BEGIN
  DECLARE f DATE;
  IF CONCAT(pAnio, pMes, pDia) IS NULL OR CONCAT(pAnio, pMes, pDia) NOT REGEXP '^[0-9]{8}$' THEN RETURN NULL; END IF;
  IF pAnio + 0 < 1 OR pMes + 0 NOT BETWEEN 1 AND 12 OR pDia + 0 < 1 THEN RETURN NULL; END IF;
  SET f = MAKEDATE(pAnio + 0, 1) + INTERVAL (pMes - 1) MONTH;
  IF pDia + 0 > DAY(LAST_DAY(f)) THEN RETURN NULL; END IF;
  RETURN f + INTERVAL (pDia - 1) DAY;
END //

-- A date, a day number or a text beginning YYYY-MM-DD as text in the date
-- format; anything else gives the format with its letters blanked.
CREATE FUNCTION dtoc(v TEXT) RETURNS VARCHAR(255) DETERMINISTIC NO SQL
BEGIN
  DECLARE f VARCHAR(255) DEFAULT COALESCE(@tallyra_formato_fecha, 'dd-mm-yyyy');
  DECLARE d DATE DEFAULT NULL;
  DECLARE r VARCHAR(255) DEFAULT '';
  DECLARE i INT DEFAULT 1;
  DECLARE j, n, x INT;
  DECLARE dias DOUBLE;
  DECLARE c CHAR(1);
  IF v REGEXP '^-?[0-9]+([.][0-9]*)?$' THEN
    SET dias = TRUNCATE(v + 0, 0);
    IF dias BETWEEN -693593 AND 2958465 THEN SET d = DATE '1899-12-30' + INTERVAL dias DAY; END IF;
  ELSEIF CHAR_LENGTH(v) >= 10 AND SUBSTR(v, 5, 1) = '-' AND SUBSTR(v, 8, 1) = '-' THEN
    SET d = FechaDePartes(SUBSTR(v, 1, 4), SUBSTR(v, 6, 2), SUBSTR(v, 9, 2));
  END IF;
  WHILE i <= CHAR_LENGTH(f) DO
    SET c = LOWER(SUBSTR(f, i, 1));
    IF c IN ('d', 'm', 'y') THEN
      SET j = i;
      WHILE j <= CHAR_LENGTH(f) AND LOWER(SUBSTR(f, j, 1)) = c DO SET j = j + 1; END WHILE;
      SET n = j - i;
      IF d IS NULL THEN
        SET r = CONCAT(r, REPEAT(' ', n));
      ELSE
        SET x = CASE c WHEN 'd' THEN DAY(d) WHEN 'm' THEN MONTH(d) ELSE YEAR(d) END;
        SET r = CONCAT(r, LPAD(MOD(x, CAST(POW(10, LEAST(n, 9)) AS UNSIGNED)), n, '0'));
      END IF;
      SET i = j;
    ELSE
      SET r = CONCAT(r, SUBSTR(f, i, 1));
      SET i = i + 1;
    END IF;
  END WHILE;
  RETURN r;
END //

-- The day number of a text: YYYY-MM-DD or YYYY/MM/DD, else day and month (in
-- the format's order) and a year of four digits or of two under the epoch.
CREATE FUNCTION ctod(v TEXT) RETURNS INT DETERMINISTIC NO SQL
BEGIN
  DECLARE diaPrimero BOOLEAN DEFAULT LOWER(LEFT(COALESCE(@tallyra_formato_fecha, 'dd-mm-yyyy'), 1)) = 'd';
  DECLARE dia, mes VARCHAR(2);
  DECLARE d DATE DEFAULT NULL;
  IF CHAR_LENGTH(v) > 7 AND ((SUBSTR(v, 5, 1) = '-' AND SUBSTR(v, 8, 1) = '-') OR
                             (SUBSTR(v, 5, 1) = '/' AND SUBSTR(v, 8, 1) = '/')) THEN
    IF CHAR_LENGTH(v) >= 10 THEN SET d = FechaDePartes(SUBSTR(v, 1, 4), SUBSTR(v, 6, 2), SUBSTR(v, 9, 2)); END IF;
  ELSEIF CHAR_LENGTH(v) > 5 AND ((SUBSTR(v, 3, 1) = '-' AND SUBSTR(v, 6, 1) = '-') OR
                                 (SUBSTR(v, 3, 1) = '/' AND SUBSTR(v, 6, 1) = '/')) THEN
    SET dia = IF(diaPrimero, SUBSTR(v, 1, 2), SUBSTR(v, 4, 2));
    SET mes = IF(diaPrimero, SUBSTR(v, 4, 2), SUBSTR(v, 1, 2));
    IF CHAR_LENGTH(v) >= 9 AND SUBSTR(v, 9, 1) <> ' ' THEN
      IF CHAR_LENGTH(v) >= 10 THEN SET d = FechaDePartes(SUBSTR(v, 7, 4), mes, dia); END IF;
    ELSEIF CHAR_LENGTH(v) >= 8 THEN
      SET d = FechaDePartes(CONCAT(FLOOR(COALESCE(@tallyra_epoca, 1960) / 100), SUBSTR(v, 7, 2)), mes, dia);
    END IF;
  END IF;
  RETURN IF(d IS NULL, -2415019, DATEDIFF(d, DATE '1899-12-30'));
END //

DELIMITER ;
