-- Upgrade steps of company files (the program's own; no official text).
-- This template is schema version 13, the first that the program knows: the
-- step brings nothing to rebuild or run and only marks the version (its row
-- must be the last, with the program's schema version).
INSERT INTO Actualizaciones (Version, Sustituir, SQL, MySQL) VALUES (13, '', '', '');
