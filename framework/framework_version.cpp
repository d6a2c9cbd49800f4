// Anchor source of the framework library.
