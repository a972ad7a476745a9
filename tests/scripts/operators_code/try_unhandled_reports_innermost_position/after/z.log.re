\[\w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4}\] \[\d+\] : {tmp}/script\.z\(7:4\): 'throw' my comment \[my\.type\] \[uri=, method=GET, cl=0\]
