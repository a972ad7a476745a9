\[\w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4}\] \[\d+\] Zorvel/3\.4\.1\ \(compiled\ on\ x86_64\-unknown\-linux\-gnu\)\ \[no\ request\ info\]
