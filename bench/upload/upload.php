<?php
header("Content-Type: text/plain");
echo "title=", $_POST["title"], " name=", $_FILES["up"]["name"], " size=", $_FILES["up"]["size"], "\n";
