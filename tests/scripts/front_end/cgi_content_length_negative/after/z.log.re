\[\w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4}\] \[\d+\] /page\.z:\ 'main'\ method\ not\ found\ \[zorvel\.runtime\]\ \[uri=/page\.z,\ method=GET,\ cl=18446744073709551615\]
