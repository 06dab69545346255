# Display script of the script-interface manual (filled in later).
set vost(tcl_interface_doc) {}
