; VEK.CTL: the ratio rules of the board (install it in the board directory)
; line 1: free download in K; line 2: default ratio (1:R);
; then one rule a line: from-level to-level ratio [letter-name]
; (trailing blanks are dropped; ";" begins a comment line)
100
3
10 20 3
30 40 2
