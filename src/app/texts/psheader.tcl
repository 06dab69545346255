# PostScript prolog for printed calendars (filled in later).
set vost(psheader) {}
