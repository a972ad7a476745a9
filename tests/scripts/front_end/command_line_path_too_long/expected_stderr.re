.*script path is too long \[no request info\]
