# CalDAV servers on this machine for the window tests: Xandikos (no
# authentication) and Radicale (a user with a password), each on a free
# loopback port, started as child processes and stopped by their pids.
# They run without the sanitizer runtimes that the tests' tclsh may preload.
package require http

testConstraint xandikos [expr {[llength [auto_execok xandikos]] > 0}]
testConstraint radicale [expr {[llength [auto_execok radicale]] > 0}]

# FreePort --
#   A loopback port that nothing listens on now.
proc FreePort {} {
    set s [socket -server {apply {args {}}} -myaddr 127.0.0.1 0]
    set port [lindex [fconfigure $s -sockname] 2]
    close $s
    return $port
}

# StartServer --
#   Xandikos on a free loopback port, with its default calendar. The port
#   is free when it is chosen, but another process on the machine may take
#   it before the server binds it, and a connection to a port that nothing
#   listens on can even meet itself; so the server counts as up only once
#   it has said that it serves the port (it says so after binding it) and
#   the port answers. A server that ended (the port was taken) is started
#   again on another port.
# Results:
#   {pid port}
proc StartServer {} {
    for {set try 0} {$try < 5} {incr try} {
        set port [FreePort]
        set store [file join $::workDir store-$port]
        set log [file join $::workDir xandikos-$port.log]
        set pid [exec env -u LD_PRELOAD PYTHONUNBUFFERED=1 {*}[auto_execok xandikos] --defaults -d $store \
            -l 127.0.0.1 -p $port >& $log &]
        if {[WaitServer $pid $port $log "*Running on http://127.0.0.1:$port *"]} {
            return [list $pid $port]
        }
    }
    error "the server did not come up: [ReadLog $log]"
}

# StartRadicale --
#   Radicale on a free loopback port, with one user and password (kept in
#   plain text in its work directory), as StartServer starts Xandikos;
#   over TLS with the certificate and key of `tls` ({cert key}, as MakeCert
#   makes them) when given.
# Results:
#   {pid port}
proc StartRadicale {user password {tls {}}} {
    for {set try 0} {$try < 5} {incr try} {
        set port [FreePort]
        set dir [file join $::workDir radicale-$port]
        file mkdir $dir
        set f [open [file join $dir users] w]
        puts $f $user:$password
        close $f
        set f [open [file join $dir conf] w]
        puts $f "\[server\]\nhosts = 127.0.0.1:$port"
        if {$tls ne ""} {
            puts $f "ssl = True\ncertificate = [lindex $tls 0]\nkey = [lindex $tls 1]"
        }
        puts $f "\[auth\]\ntype = htpasswd\nhtpasswd_filename = [file join $dir users]"
        puts $f "htpasswd_encryption = plain"
        puts $f "\[storage\]\nfilesystem_folder = [file join $dir store]"
        puts $f "\[logging\]\nlevel = info"
        close $f
        set log [file join $dir log]
        set pid [exec env -u LD_PRELOAD PYTHONUNBUFFERED=1 {*}[auto_execok radicale] \
            --config [file join $dir conf] >& $log &]
        if {[WaitServer $pid $port $log "*Listening on '\\\[127.0.0.1\\\]:$port'*"]} {
            return [list $pid $port]
        }
    }
    error "the server did not come up: [ReadLog $log]"
}

# MakeCert --
#   A certificate of its own making for 127.0.0.1, and its key, in the work
#   directory.
# Results:
#   {cert key}
proc MakeCert {} {
    set cert [file join $::workDir cert.pem]
    set key [file join $::workDir key.pem]
    exec openssl req -x509 -newkey rsa:2048 -nodes -keyout $key -out $cert -days 2 \
        -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 2>@1
    return [list $cert $key]
}

testConstraint openssl [expr {[llength [auto_execok openssl]] > 0}]

# MakeCalendarTls --
#   A calendar made at `url` on a server over TLS with the certificate
#   `cert` (Tcl's own http package speaks no TLS): by the system's python.
# Results:
#   The status of the answer (201).
proc MakeCalendarTls {url name user password cert} {
    set script {
import base64, ssl, sys, urllib.request
url, name, user, password, cert = sys.argv[1:]
body = ('<?xml version="1.0" encoding="utf-8"?><c:mkcalendar xmlns:d="DAV:" '
        'xmlns:c="urn:ietf:params:xml:ns:caldav"><d:set><d:prop><d:displayname>%s'
        '</d:displayname></d:prop></d:set></c:mkcalendar>' % name).encode()
req = urllib.request.Request(url, data=body, method="MKCALENDAR")
req.add_header("Content-Type", "application/xml; charset=utf-8")
req.add_header("Authorization", "Basic " +
               base64.b64encode(("%s:%s" % (user, password)).encode()).decode())
ctx = ssl.create_default_context(cafile=cert)
print(urllib.request.urlopen(req, context=ctx).status)
}
    return [exec env -u LD_PRELOAD /usr/bin/python3 -c $script $url $name $user $password $cert]
}

# WaitServer --
#   Waits (30 s at most) until a server started says in its log that it
#   serves its port and the port answers.
# Results:
#   1 when it is up, 0 when it ended or did not come up (it is stopped).
proc WaitServer {pid port log pattern} {
    for {set i 0} {$i < 600 && [Running $pid]} {incr i} {
        if {[string match $pattern [ReadLog $log]] && ![catch {socket 127.0.0.1 $port} c]} {
            close $c
            return 1
        }
        after 50
    }
    catch {exec kill $pid}
    return 0
}

# Running --
#   Whether a process this one started still runs (a zombie has ended).
proc Running {pid} {
    if {[catch {
        set f [open /proc/$pid/stat]
        set stat [read $f]
        close $f
    }]} {
        return 0
    }
    set fields [string range $stat [expr {[string last ")" $stat] + 2}] end]
    return [expr {[lindex $fields 0] ni {Z X}}]
}

proc ReadLog {path} {
    if {[catch {open $path} f]} {
        return ""
    }
    set text [read $f]
    close $f
    return $text
}

# Collection --
#   The address of Xandikos' default calendar.
proc Collection {port} {
    return http://127.0.0.1:$port/user/calendars/calendar/
}

# Dav --
#   A WebDAV request as another client sends it.
# Arguments:
#   method  MKCALENDAR, PROPPATCH...
#   url     the address
#   body    the XML body (UTF-8)
#   auth    {user password}, or {} for none
# Results:
#   The HTTP status.
proc Dav {method url body {auth {}}} {
    set headers {}
    if {[llength $auth]} {
        lappend headers Authorization "Basic [binary encode base64 [encoding convertto utf-8 [join $auth :]]]"
    }
    set t [http::geturl $url -method $method -type "application/xml; charset=utf-8" \
        -headers $headers -query [encoding convertto utf-8 $body]]
    set code [http::ncode $t]
    http::cleanup $t
    return $code
}

# XmlText --
#   A text for an XML element's content.
proc XmlText {text} {
    return [string map {& &amp; < &lt; > &gt;} $text]
}

# MakeCalendar --
#   Makes a calendar with a name and the kinds of entries it takes
#   (VEVENT, VTODO).
# Results:
#   The HTTP status (201 when it was made).
proc MakeCalendar {url name kinds {auth {}}} {
    set comps [join [lmap k $kinds {string cat "<c:comp name=\"$k\"/>"}] ""]
    return [Dav MKCALENDAR $url "<?xml version=\"1.0\" encoding=\"utf-8\"?>
<c:mkcalendar xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:set><d:prop>
<d:displayname>[XmlText $name]</d:displayname>
<c:supported-calendar-component-set>$comps</c:supported-calendar-component-set>
</d:prop></d:set></c:mkcalendar>" $auth]
}

# Rename --
#   Gives a calendar another name (its displayname).
# Results:
#   The HTTP status (207 when it was answered).
proc Rename {url name {auth {}}} {
    return [Dav PROPPATCH $url "<?xml version=\"1.0\" encoding=\"utf-8\"?>
<d:propertyupdate xmlns:d=\"DAV:\"><d:set><d:prop>
<d:displayname>[XmlText $name]</d:displayname></d:prop></d:set></d:propertyupdate>" $auth]
}
