<?php
// The page of 500 table rows that the cache workloads build.
function page() {
    $html = "<table>\n";
    for ($row = 1; $row <= 500; $row++) {
        $square = $row * $row;
        $html .= "<tr><td>$row</td><td>$square</td><td>item $row</td></tr>\n";
    }
    return $html . "</table>\n";
}
