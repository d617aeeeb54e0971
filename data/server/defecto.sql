-- The defaults for new companies are company 0's rows: the template's rows,
-- run after this through the views, are written with the session on company
-- 0; its configuration row carries the server's schema version.

SET SESSION sql_mode = 'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION,ANSI_QUOTES,PIPES_AS_CONCAT,NO_BACKSLASH_ESCAPES';
SET @tallyra_empresa = 0;
INSERT INTO emp_Config (Empresa, Nombre, Version) VALUES (0, 'Valores por defecto', 18);
