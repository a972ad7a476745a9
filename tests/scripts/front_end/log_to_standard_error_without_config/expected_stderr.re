\[\w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4}\] \[\d+\] :\ 'main'\ method\ not\ found\ \[zorvel\.runtime\]\ \[uri=,\ method=GET,\ cl=0\]
