// Source of a library or test folder that has no sources yet.
