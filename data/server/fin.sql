-- The installing session leaves company 0.
SET @tallyra_empresa = NULL;
