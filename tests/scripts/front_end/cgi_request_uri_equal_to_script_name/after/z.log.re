\[\w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4}\] \[\d+\] /cgi\-bin/zorvel:\ 'main'\ method\ not\ found\ \[zorvel\.runtime\]\ \[uri=/cgi\-bin/zorvel,\ method=GET,\ cl=0\]
