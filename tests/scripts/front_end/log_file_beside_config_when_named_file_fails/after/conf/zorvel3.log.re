\[\w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4}\] \[\d+\] Unhandled\ exception\ running\ scripts\ is\ not\ built\ yet\ \[uri=,\ method=GET,\ cl=0\]
