// Anchor source of the engine library.
