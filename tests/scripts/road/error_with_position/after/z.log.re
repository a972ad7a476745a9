\[\w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4}\] \[\d+\] : {tmp}/script\.z\(2:9\): 'nosuch' undefined method \[zorvel\.runtime\] \[uri=, method=GET, cl=0\]
