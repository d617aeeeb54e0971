-- Tables of the general database only. Creating a company drops them from the
-- copy of the template.

-- Upgrade steps, read in table order; the last row's Version must equal the
-- program's schema version. Sustituir: tables rebuilt from the template, one
-- per line. SQL and MySQL: statements separated by ";".
CREATE TABLE Actualizaciones (
  Version INTEGER NOT NULL,
  Sustituir TEXT DEFAULT '',
  SQL TEXT DEFAULT '',
  MySQL TEXT DEFAULT ''
);

-- Operation keys of the 340 return.
CREATE TABLE FacturasClaveOperacion (
  Letra VARCHAR(1) NOT NULL PRIMARY KEY,
  Descrip VARCHAR(250) DEFAULT ''
);

-- Withholding keys of the 190 return (SubClave NULL) and their sub-keys.
CREATE TABLE PerceptorClave (
  Clave VARCHAR(1) NOT NULL,
  SubClave VARCHAR(2),
  Nombre VARCHAR(250) DEFAULT ''
);
CREATE UNIQUE INDEX PerceptorClave_Clave ON PerceptorClave (Clave, SubClave);

-- Rules of the table import: ValidarCampo must hold for the imported value
-- (an expression over Valor); ClaveForanea ("Table:Column") must contain it
-- when ValidarClave is empty or holds.
CREATE TABLE Integridad (
  Tabla VARCHAR(40) NOT NULL,
  Campo VARCHAR(40) NOT NULL,
  ValidarCampo VARCHAR(250) DEFAULT '',
  ClaveForanea VARCHAR(80) DEFAULT '',
  ValidarClave VARCHAR(250) DEFAULT ''
);
