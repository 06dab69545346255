# Regenerates tclIndex for this directory: tclsh mkindex.tcl
auto_mkindex [file dirname [info script]] *.tcl
