-- The user's first journal; entries default to it (the program's own; no
-- official text).
INSERT INTO Diarios (Codigo, Nombre, Sistema) VALUES ('1', 'General', 0);
