-- Upgrade steps of company files (the program's own; no official text).
-- Schema version 13 is the first that the program knows: its step brings
-- nothing to rebuild or run and only marks the version. The last row must
-- carry the program's schema version.
INSERT INTO Actualizaciones (Version, Sustituir, SQL, MySQL) VALUES (13, '', '', '');

-- 16: the keys and sub-keys of the 190 in the design of the 2025 return.
-- They live in the general database, which the upgrade replaces by this
-- template; the server keeps one table for every company and gets the rows
-- of this template. Third parties coded B03 (whose meaning changed in 2025)
-- are listed in the upgrade's log. The 111 of the companies counts a payee
-- under several keys once: its line that summed the payees key by key is
-- replaced where it stands unchanged.
INSERT INTO Actualizaciones (Version, Sustituir, SQL, MySQL)
SELECT 16, '',
       'UPDATE Modelos SET PreCalc = ' || p.cambio || ' WHERE Modelo = 111',
       'DELETE FROM PerceptorClave;' || char(13, 10) ||
       'INSERT INTO PerceptorClave (Clave, SubClave, Nombre) VALUES ' ||
       (SELECT group_concat('(' || quote(Clave) || ', ' || quote(SubClave) || ', ' || quote(Nombre) || ')', ', ')
          FROM (SELECT Clave, SubClave, Nombre FROM PerceptorClave ORDER BY rowid)) || ';' || char(13, 10) ||
       'UPDATE emp_Modelos SET PreCalc = ' || p.cambio || ' WHERE Modelo = 111'
  FROM (SELECT 'REPLACE(PreCalc, ' ||
               quote('      nTotal += MODELO:GetRetenData( 1, SubStr( cClaves, nI, 1 ), hb_DefaultValue( cSubClave, "" ) )[ 1 ]') ||
               ', ' ||
               quote('      nTotal := MODELO:GetRetenData( 1, cClaves, hb_DefaultValue( cSubClave, "" ) )[ 1 ]') ||
               ')' AS cambio) p;
