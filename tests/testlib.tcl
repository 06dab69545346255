# Shared set-up of the tcltest files: loads tcltest and the vost package from
# the build directory named by VOST_BUILD, and ends the file with an exit
# status that counts its failures (tcltest alone always exits 0).
package require tcltest 2.5
namespace import ::tcltest::*

if {![info exists env(VOST_BUILD)]} {
    set env(VOST_BUILD) [file normalize [file join [file dirname [info script]] .. build]]
}
if {![info exists env(VOST_SOURCE)]} {
    set env(VOST_SOURCE) [file normalize [file join [file dirname [info script]] ..]]
}
lappend auto_path $env(VOST_BUILD)

# Files made by the tests go to a directory of this run's own.
set vostTestDir [file join [expr {[info exists env(TMPDIR)] ? $env(TMPDIR) : "/tmp"}] \
                     vost-test-[pid]-[file rootname [file tail $::argv0]]]
file delete -force $vostTestDir
file mkdir $vostTestDir
::tcltest::configure -tmpdir $vostTestDir

# Ends the test file: prints the summary and exits 1 if any test failed.
proc vostTestDone {} {
    set failed $::tcltest::numTests(Failed)
    # With Tk loaded, cleanupTests would end the process itself with status
    # 0 unless the run counts as interactive.
    ::tcltest::testConstraint interactive 1
    ::tcltest::cleanupTests
    catch {file delete -force $::vostTestDir}
    exit [expr {$failed > 0}]
}
