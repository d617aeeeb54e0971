-- Upgrade steps of company files (the program's own; no official text).
-- Schema version 13 is the first that the program knows: its step brings
-- nothing to rebuild or run and only marks the version. The last row must
-- carry the program's schema version.
INSERT INTO Actualizaciones (Version, Sustituir, SQL, MySQL) VALUES (13, '', '', '');

-- 16: the keys and sub-keys of the 190 in the design of the 2025 return.
-- They live in the general database, which the upgrade replaces by this
-- template, so company files need no statement; the server keeps one table
-- for every company and gets the rows of this template. Third parties coded
-- B03 (whose meaning changed in 2025) are listed in the upgrade's log.
INSERT INTO Actualizaciones (Version, Sustituir, SQL, MySQL)
SELECT 16, '', '',
       'DELETE FROM PerceptorClave;' || char(13, 10) ||
       'INSERT INTO PerceptorClave (Clave, SubClave, Nombre) VALUES ' ||
       (SELECT group_concat('(' || quote(Clave) || ', ' || quote(SubClave) || ', ' || quote(Nombre) || ')', ', ')
          FROM (SELECT Clave, SubClave, Nombre FROM PerceptorClave ORDER BY rowid)) || ';';
