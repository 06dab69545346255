# Display script of the user manual (filled in later).
set vost(doc) {}
